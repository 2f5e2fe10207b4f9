/*
 * Carries the player's craft through a frame. Update runs down the invincibility and bomb counts,
 * calls the update of the selected character, then derives hit box, opacity and cell size from the
 * count that remains. MovementStep, CellStep and CooldownStep are the shared pieces for those
 * character updates. invincibleFrames links it all: TakeHit raises it, CellStep leaves the cell
 * alone while it is nonzero, and Update draws from the hit row until it reaches 0.
 */
#include "stage/player.h"

#include "common/globals.h"
#include "stage/actor.h"
#include "stage/stage_tables.h"

namespace {

constexpr double kFieldLeft = 290.0;
constexpr double kFieldRight = 790.0;
constexpr double kFieldTop = 10.0;
constexpr double kFieldBottom = 590.0;

constexpr std::int32_t kHitFrames = 60;
constexpr std::int32_t kHitSparks = 11;
constexpr std::int32_t kHitSound = 6;
constexpr std::int32_t kHitCellRow = 256;
constexpr std::int32_t kHitCellSize = 64;
constexpr std::int32_t kHitCellEnd = 256;

// Source cells by power level: leaning right, leaning left, level flight.
struct PlayerCells {
    std::int32_t rightX, rightY;
    std::int32_t leftX, leftY;
    std::int32_t levelX, levelY;
};
// Indexed by powerLevel itself, hence the filler row 0; levels 3 to 5 share one set of cells.
constexpr PlayerCells kCells[6] = {
    {0, 0, 0, 0, 0, 0},  // no level 0
    {64, 0, 128, 0, 0, 0},
    {256, 0, 320, 0, 192, 0},
    {448, 0, 0, 96, 384, 0},
    {448, 0, 0, 96, 384, 0},
    {448, 0, 0, 96, 384, 0},
};

bool Held(int input) { return InputFlags[input] != 0; }

void CountDown(std::int32_t& counter) {
    if (counter > 0) {
        counter -= 1;
    }
}

}  // namespace

Player::Player()
    : active(0), characterType(SelectedCharacter), x(540.0), y(500.0), drawW(64), drawH(96), hitW(16),
      hitH(16), vx(0.0), vy(0.0), speedX(3.0), speedY(3.0), srcW(64), srcH(96), srcX(0), srcY(0),
      shotCooldown(0), subCooldown(0), powerLevel(1), invincibleFrames(0), bombs(3), bombCooldown(0),
      appearFrames(0), alpha(255) {}

void Player::Update() {
    // Start speeds: applied again whenever the count comes back round to 0.
    if (appearFrames == 0) {
        // The other characters start from the 3.0 set by the constructor.
        if (SelectedCharacter == 2) {
            speedX = speedY = 2.5;
        } else if (SelectedCharacter == 3) {
            speedX = speedY = 4.0;
        }
    }
    // Counted before the character's update, so on the frame the count reaches 0 CellStep already
    // picks a flight cell again.
    CountDown(invincibleFrames);
    CountDown(bombCooldown);

    characterType = SelectedCharacter;
    switch (characterType) {
        case 1: UpdateType1(); break;
        case 2: UpdateType2(); break;
        case 3: UpdateType3(); break;
        case 4: UpdateType4(); break;
        case 5: UpdateType5(); break;
        default: break;
    }

    const bool invincible = invincibleFrames > 0;
    hitW = hitH = invincible ? 0 : 16;
    alpha = (invincible && invincibleFrames % 2 == 0) ? 100 : 255;
    if (!invincible) {
        srcW = 64;
        srcH = 96;
        drawW = 64;
        drawH = 96;
        return;
    }
    srcY = kHitCellRow;
    srcW = srcH = drawW = drawH = kHitCellSize;
    // After a hit taken at count 0 the next Update sees 59; srcX then becomes 64 at count 50, 128
    // at 40, 192 at 30, 0 at 20 and 64 at 10.
    if (invincibleFrames % 10 == 0) {
        srcX += kHitCellSize;
        if (srcX >= kHitCellEnd) {
            srcX = 0;
        }
    }
}

void Player::ClampToField() {
    if (x >= kFieldRight) {
        x = kFieldRight;
    }
    if (x <= kFieldLeft) {
        x = kFieldLeft;
    }
    if (y >= kFieldBottom) {
        y = kFieldBottom;
    }
    if (y <= kFieldTop) {
        y = kFieldTop;
    }
}

void Player::TakeHit() {
    for (int i = 0; i < kHitSparks; ++i) {
        SpawnActor(x, y, kActorSpark, 0, 0);
    }
    // CellStep may have left a flight column such as 448 here, beyond the four hit cells at 0 to
    // 192.
    srcX = 0;
    // Added rather than set, so a hit during a running count lengthens it.
    invincibleFrames += kHitFrames;
    SoundRequest[kHitSound] = 1;
}

// Down is tested after up and left after right, so those win when both
// of a pair are held. Diagonals are not slowed.
void Player::MovementStep() {
    vx = vy = 0.0;
    if (Held(kInputUp)) {
        vy = -speedY;
    }
    if (Held(kInputDown)) {
        vy = speedY;
    }
    if (Held(kInputRight)) {
        vx = speedX;
    }
    if (Held(kInputLeft)) {
        vx = -speedX;
    }
    x += vx;
    y += vy;
}

// Right is tested first, so with both held the craft leans right while it
// moves left. While invincible the hit cells are left to Update.
void Player::CellStep() {
    // The level bounds also keep the kCells index in range.
    if (invincibleFrames != 0 || powerLevel < 1 || powerLevel > 5) {
        return;
    }
    const PlayerCells& cells = kCells[powerLevel];
    srcY = 0;
    if (Held(kInputRight)) {
        srcX = cells.rightX;
        srcY = cells.rightY;
    } else if (Held(kInputLeft)) {
        srcX = cells.leftX;
        srcY = cells.leftY;
    } else {
        srcX = cells.levelX;
        srcY = cells.levelY;
    }
}

void Player::CooldownStep() {
    CountDown(shotCooldown);
    CountDown(subCooldown);
    appearFrames += 1;
}
