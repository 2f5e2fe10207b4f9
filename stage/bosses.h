#pragma once
// The two bosses and the final boss's satellites: enemy kinds 101 to 105.
#include <cstdint>

#include "stage/enemy.h"

// The first boss's sweep direction, 0 leftwards and 1 rightwards. Nothing
// resets it, so a later stage's first boss starts the way the last one
// was heading.
extern std::int32_t Boss1Direction;

// Indexed by kind - 101.
extern const EnemyStats kBossStats[5];

// The final boss's phases, kept in Enemy::phase.
enum FinalBossPhase : std::int32_t {
    kPhaseBouncing = 0,
    kPhaseHunting = 1,
    kPhaseAiming = 2,
    kPhaseFlying = 3,
    kPhaseFiring = 4,
    kPhaseSecondRing = 5,
    kPhaseDying = 6,
};
