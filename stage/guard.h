#pragma once
// Guards stand between the player and enemy bullets: the options that circle
// the player (kinds 1 to 3) and the bomb fields (4 burst field, 5 aura or
// eraser column). The collision pass erases bullets inside their hit boxes.
#include <cstdint>

#include "stage/stage_tables.h"

class Player;

// How Guard::Confine treats a guard.
enum GuardMode : std::int32_t {
    kGuardStaying = 1,  // kept inside the player's field
    kGuardLeaving = 2,  // removed once outside the wide box
};

class Guard {
public:
    std::int32_t spawnArg = 0;
    std::int32_t mode = 0;
    std::int32_t fireTimer = 0;
    std::uint8_t active = 0;
    std::int32_t kind = 0;
    std::int32_t timer = 0;
    std::int32_t alpha = 0;
    double x = 0.0;
    double y = 0.0;
    std::int32_t drawW = 0;
    std::int32_t drawH = 0;
    std::int32_t hitW = 0;
    std::int32_t hitH = 0;
    double vx = 0.0;
    double vy = 0.0;
    double ax = 0.0;
    double ay = 0.0;
    double spin = 0.0;
    std::int32_t srcH = 0;
    std::int32_t srcW = 0;
    std::int32_t srcX = 0;
    std::int32_t srcY = 0;

    void InitOption(double atX, double atY, std::int32_t optionKind);
    void InitBurstField(double atX, double atY);
    void InitAura(double atX, double atY, std::int32_t arg);

    void Update(const Player& player);
    void UpdateOption(const Player& player);
    void UpdateBurstField();
    void UpdateAura(const Player& player);
    void Confine();
};

// First free slot of GuardTable; a full pool or a kind outside 1..5 drops
// the request. spawnArg matters to kind 5 only: 0 aura, 2 eraser column.
void SpawnGuard(double x, double y, std::int32_t kind, std::int32_t spawnArg);
