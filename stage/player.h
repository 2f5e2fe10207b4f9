#pragma once
// The one craft the user flies. The stage embeds one and constructs it
// inactive; the stage turns it on at frame 60.
#include <cstdint>

class Player {
public:
    Player();

    // Countdowns, the character's type update, then hit box, blink and the
    // drawn cell for the frame.
    void Update();
    // Keeps the craft inside x 290..790, y 10..590, bounds included.
    void ClampToField();
    // An enemy body or bullet got through: sparks, 60 frames of invincibility.
    void TakeHit();

    // One weapon update per character type; 4 and 5 exist but no screen
    // selects them.
    void UpdateType1();
    void UpdateType2();
    void UpdateType3();
    void UpdateType4();
    void UpdateType5();

    // The steps every type update runs at its own places.
    void MovementStep();
    void CellStep();
    void CooldownStep();

    std::uint8_t active;
    std::int32_t characterType;
    double x;
    double y;
    std::int32_t drawW;
    std::int32_t drawH;
    std::int32_t hitW;
    std::int32_t hitH;
    double vx;
    double vy;
    double speedX;
    double speedY;
    std::int32_t srcW;
    std::int32_t srcH;
    std::int32_t srcX;
    std::int32_t srcY;
    std::int32_t shotCooldown;
    std::int32_t subCooldown;
    std::int32_t powerLevel;
    std::int32_t invincibleFrames;
    std::int32_t bombs;
    std::int32_t bombCooldown;
    std::int32_t appearFrames;
    std::int32_t alpha;
};
