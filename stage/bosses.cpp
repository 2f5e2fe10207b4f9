#include "stage/bosses.h"

#include <cmath>
#include <cstdlib>

#include "common/globals.h"
#include "common/numeric.h"
#include "stage/actor.h"
#include "stage/dialogue.h"
#include "stage/enemy_bullet.h"
#include "stage/player.h"
#include "stage/stage_status.h"

std::int32_t Boss1Direction = 0;

namespace {

constexpr double kThreeHalfPi = 4.71238898038469;
constexpr double kDegree = 0.017453292519943295;
constexpr double kBossTurn = 0.03490658503988659;        // 2 degrees
constexpr double kSatelliteTurn = 0.08726646259971647;   // 5 degrees
constexpr double kRingTurn105 = 0.008726646259971648;    // half a degree
// The hunt's bullets turn by this many radians per frame of the boss: the
// direction jumps about rather than sweeping.
constexpr double kHuntSprayFactor = 572.9577951308232;
constexpr int kExplosionSound = 6;

constexpr std::int32_t kBossHpFirstThreshold = 9700;
constexpr std::int32_t kBossHpSecondThreshold = 9500;
constexpr std::int32_t kBossHpDeathThreshold = 8900;
constexpr std::int32_t kFinaleSteps = 300;
constexpr std::int32_t kRingSize = 10;

bool IsSlot(std::int32_t s) { return s >= 0 && s < kEnemyPoolSize; }

void LargeExplosion(double x, double y, std::int32_t slot) {
    SpawnActor(x, y, kActorExplosion, 2, slot);
    SoundRequest[kExplosionSound] = 1;
}

}  // namespace

const EnemyStats kBossStats[5] = {
    // hp, score, drawn, hit, vx, vy, ax, ay, spin, source
    {200, 5000, 64, 32, 0.0, 2.0, 0.0, 0.0, kHalfPi, 64, false},
    {10000, 30000, 96, 64, 0.0, 0.0, 0.0, 0.0, kHalfPi, 96, false},
    {15, 500, 64, 16, -0.5, 1.0, 0.0, 0.01, kHalfPi, 64, false},
    {500, 1000, 64, 64, 0.0, 0.0, 0.0, 0.0, kHalfPi, 64, false},
    {500, 1000, 64, 64, 0.0, 0.0, 0.0, 0.0, 0.0, 64, false},
};

void Enemy::InitKind101(double x0, double y0, std::int32_t arg, std::int32_t parentSlot) {
    InitCommon(101, kBossStats[0], x0, y0, arg, parentSlot);
}

void Enemy::InitKind102(double x0, double y0, std::int32_t arg, std::int32_t parentSlot) {
    InitCommon(102, kBossStats[1], x0, y0, arg, parentSlot);
}

void Enemy::InitKind103(double x0, double y0, std::int32_t arg, std::int32_t parentSlot) {
    InitCommon(103, kBossStats[2], x0, y0, arg, parentSlot);
}

void Enemy::InitKind104(double x0, double y0, std::int32_t arg, std::int32_t parentSlot) {
    InitCommon(104, kBossStats[3], x0, y0, arg, parentSlot);
}

void Enemy::InitKind105(double x0, double y0, std::int32_t arg, std::int32_t parentSlot) {
    InitCommon(105, kBossStats[4], x0, y0, arg, parentSlot);
}

// ---------------------------------------------------------------- first boss

// In the update that turns, vx keeps its old value, so the boss overshoots
// each end by one step: it sweeps between 365 and 715.
void Enemy::SweepKind101() {
    vy = 0.0;
    if (y < 80.0) {
        vy = 5.0;
        return;
    }
    if (Boss1Direction == 0) {
        if (x > 370.0) {
            vx = -5.0;
        } else {
            Boss1Direction = 1;
        }
    } else if (Boss1Direction == 1) {
        if (x < 710.0) {
            vx = 5.0;
        } else {
            Boss1Direction = 0;
        }
    }
}

void Enemy::ReleaseKind101() {
    const std::int32_t f = frame;
    if (f == 0) {
        SpawnEnemy(373.0, -100.0, 10, 0, slot);
        SpawnEnemy(539.0, -100.0, 10, 0, slot);
        SpawnEnemy(705.0, -100.0, 10, 0, slot);
    }
    if (f % 60 == 0) {
        if (f % 120 == 0) {
            SpawnEnemy(310.0, 0.0, 11, -1, slot);
        } else {
            SpawnEnemy(770.0, 0.0, 11, 1, slot);
        }
    }
    if (f % 1260 == 0 && f != 0) {
        SpawnEnemy(290.0, 30.0, 12, 1, slot);
    }
}

void Enemy::UpdateKind101(Player& player) {
    if (frame % 30 == 0) {
        Fire(1, kHalfPi, kHalfPi, 4.0, 0, player);
    }
    SweepKind101();
    ReleaseKind101();
    CellStep(2, 2);
    MotionStep();
}

// ---------------------------------------------------------------- final boss

// The final boss and the hunting satellites move without acceleration.
void Enemy::BareStep() {
    y += vy;
    frame += 1;
    x += vx;
}

void Enemy::UpdateKind102(Player& player) {
    const std::int32_t f = frame;
    if (f % 10 == 0) {
        srcX += 96;
        if (srcX >= 480) {
            srcX = 0;
        }
    }
    spin += 500.0;
    if (phase == kPhaseBouncing) {
        BouncePhase(f);
    }
    // Nothing follows the hunt's rule in an update; every other switch lets
    // the next phase's rule run at once.
    if (phase == kPhaseHunting) {
        HuntPhase(f, player);
    } else {
        if (phase == kPhaseAiming) {
            AimPhase();
        }
        if (phase == kPhaseFlying && phaseStart + phaseLength < f) {
            hp = kBossHpFirstThreshold;
            phase = kPhaseFiring;
            SpawnActor(600.0, 4.0, kActorCutIn, 0, slot);
        }
        if (phase == kPhaseFiring) {
            FirePhase(f, player);
        }
        if (phase == kPhaseSecondRing) {
            SecondRingPhase(f, player);
        }
        if (phase == kPhaseDying) {
            DeathPhase(f);
        }
    }
    BareStep();
}

// Satellite requests count whether the pool had room or not.
void Enemy::PlaceFirstRing() {
    while (childCount < kRingSize) {
        const std::int32_t c = childCount;
        SpawnEnemy(x + (3 * c - 15) * 10, y + (5 * c - 25) * 2, 103, 0, slot);
        childCount += 1;
    }
}

// Phase 0 takes a step of its own on top of the closing step, so the boss
// moves twice and its frame grows by 2 per update here.
void Enemy::BouncePhase(std::int32_t f) {
    if (f == 0) {
        vx = 1.0;
        vy = 3.0;
        phaseStart = 0;
        PlaceFirstRing();
    }
    if (y < 10.0) {
        vy = 3.0;
    }
    if (y > 150.0) {
        vy = -3.0;
    }
    if (x < 290.0) {
        vx = 1.0;
    }
    if (x > 790.0) {
        vx = -1.0;
    }
    BareStep();
    if (phaseStart + 600 < frame) {
        vx = 0.0;
        phaseStart = frame;
        phase = kPhaseHunting;
    }
    // Damage only leads on from the bouncing phase, and wins over the hunt.
    if (hp < kBossHpFirstThreshold) {
        phase = kPhaseAiming;
        phaseStart = frame;
    }
}

void Enemy::HuntPhase(std::int32_t f, Player& player) {
    TurnToward(player.x, player.y, kBossTurn);
    const std::int32_t s = phaseStart;
    if (f <= s + 240) {
        return;
    }
    if (f < s + 360) {
        vx = 0.0;
        vy = 0.0;
        while (childCount < kRingSize) {
            const std::int32_t c = childCount;
            SpawnEnemy(x - 32 + 16 * c, y - 32 + 16 * c, 103, 0, slot);
            childCount += 1;
        }
    } else if (f < s + 480) {
        vx = 0.0;
        vy = 0.0;
        Fire(1, f * kHuntSprayFactor, 0.0, 0.0, 0, player);
    } else {
        vx = 0.0;
        vy = -3.0;
        if (y < 150.0) {
            vx = 1.0;
            vy = 3.0;
            phase = kPhaseBouncing;
            phaseStart = f;
        }
    }
}

// Flies to (540, 150) at 2 pixels per frame along the longer axis, taking
// n + 1 closing steps. Within 2 pixels on that axis n is 0, and the boss
// takes its one step straight onto the point instead of dividing by zero.
void Enemy::AimPhase() {
    const double dx = 540.0 - x;
    const double dy = 150.0 - y;
    std::int32_t n = 0;
    if (std::abs(TruncToInt(dx)) < std::abs(TruncToInt(dy))) {
        n = std::abs(TruncToInt(dy * 0.5));
        if (n != 0) {
            vy = dy >= 0.0 ? 2.0 : -2.0;
            vx = dx / n;
        }
    } else {
        n = std::abs(TruncToInt(dx * 0.5));
        if (n != 0) {
            vx = dx >= 0.0 ? 2.0 : -2.0;
            vy = dy / n;
        }
    }
    if (n == 0) {
        vx = dx;
        vy = dy;
    }
    phaseLength = n;
    phaseStart = frame;
    phase = kPhaseFlying;
}

void Enemy::FirePhase(std::int32_t f, Player& player) {
    vx = 0.0;
    vy = 0.0;
    if (hp < kBossHpSecondThreshold) {
        hp = kBossHpSecondThreshold;
        phase = kPhaseSecondRing;
        phaseStart = f;
        SpawnActor(600.0, 5.0, kActorCutIn, 0, slot);
    }
    if (f % 30 != 0) {
        return;
    }
    Fire(3, 0.0, 0.0, 0.0, 2, player);
    const double toPlayer = std::atan2(player.y - y, player.x - x);
    const bool four = f % 60 == 0;
    const int count = four ? 4 : 5;
    const int first = four ? -30 : -40;
    for (int i = 0; i < count; ++i) {
        Fire(1, toPlayer + (20 * i + first) * kDegree, 0.0, 0.0, 0, player);
    }
}

// Kind 105 at -400, -240, -80, 80 and 240 along both axes, kind 104 at
// -320, -160, 160 and 320 along x.
void Enemy::PlaceSecondRing() {
    for (int j = 0; j < 10; ++j) {
        const int k = -400 + 80 * j;
        if (k == 0) {
            continue;
        }
        if (j % 2 == 1) {
            SpawnEnemy(x + k, y, 104, 0, slot);
        } else {
            SpawnEnemy(x + k, y, 105, 0, slot);
            SpawnEnemy(x, y + k, 105, 0, slot);
        }
    }
}

void Enemy::SecondRingPhase(std::int32_t f, Player& player) {
    const std::int32_t s = phaseStart;
    if (f < s + 30) {
        vx = 0.0;
        vy = 5.0;
    }
    if (f == s + 30) {
        vx = 0.0;
        vy = 0.0;
        PlaceSecondRing();
    }
    if (f % 600 < 180 && f % 10 == 0) {
        const double base = (f % 1200) / 2 + heading;
        Fire(1, base, 0.0, 0.0, 0, player);
        Fire(1, base + kHalfPi, 0.0, 0.0, 0, player);
        Fire(1, base + kPi, 0.0, 0.0, 0, player);
        Fire(1, base + kThreeHalfPi, 0.0, 0.0, 0, player);
    }
    for (int m = 600; m <= 606; m += 2) {
        if (f % m == 0) {
            Fire(5, heading, 0.0, 0.0, 2, player);
        }
    }
    for (int m = 900; m <= 904; m += 2) {
        if (f % m == 0) {
            SpawnEnemy(x, y, 8, 0, slot);
        }
    }
    if (f % 1200 < 180) {
        Fire(1, kHalfPi, kHalfPi, 8.0, 2, player);
    }
    if (hp < kBossHpDeathThreshold) {
        StartDeathSequence(f, player);
    }
}

// The dialogue, a frozen gauge, and a player nothing can hit for the rest
// of the stage.
void Enemy::StartDeathSequence(std::int32_t f, Player& player) {
    phaseStart = f;
    vx = 3.0;
    vy = 0.0;
    phase = kPhaseDying;
    StartDialogue(320.0, 440.0, kFinalBossDialogue, 0, 0);
    CurrentStatus->flags[kFlagGaugeFrozen] = 1;
    player.appearFrames = -6000;
}

void Enemy::DeathPhase(std::int32_t f) {
    if (f % 4 == 0) {
        vx = -vx;
    }
    if (f % 2 != 0) {
        return;
    }
    const int r1 = std::rand() % 128 - 64;
    const int r2 = std::rand() % 128 - 64;
    SpawnActor(x + r1, y + r2, kActorExplosion, 0, slot);
    explosionSteps += 1;
    // Tied to the step that reaches the count, so the boss's one further
    // update after its removal cannot run the finale again.
    if (explosionSteps == kFinaleSteps) {
        Finale();
    }
}

void Enemy::Finale() {
    static const double kParticleOffsets[6][2] = {
        {64.0, 32.0}, {0.0, 64.0}, {-64.0, 32.0}, {64.0, -32.0}, {0.0, -64.0}, {-64.0, -32.0},
    };
    for (int i = 0; i < 11; ++i) {
        SpawnActor(x, y, kActorExplosion, 2, slot);
        for (const auto& offset : kParticleOffsets) {
            SpawnActor(x + offset[0], y + offset[1], kActorSpark, 0, slot);
        }
        SoundRequest[kExplosionSound] = 1;
    }
    SpawnActor(x, y, kActorRing, 0, slot);
    SpawnActor(x, y, kActorRing, 2, slot);
    SpawnActor(x, y, kActorRing, 3, slot);
    CurrentStatus->score += 30000;
    CurrentStatus->flags[kFlagPaused] = 0;
    hp = 0;
}

// ---------------------------------------------------------------- satellites

Enemy& Enemy::ParentRecord() { return IsSlot(parent) ? *peers[parent] : *this; }

void Enemy::UpdateKind103(Player& player) {
    const std::int32_t f = frame;
    if (f % 60 == 0) {
        Fire(1, kHalfPi, kHalfPi, 4.0, 0, player);
    }
    if (f == 0) {
        vx = 4.0;
        vy = 4.0;
    }
    if (f % 60 == 0) {
        // Drawn and not used; they only move the shared generator on.
        (void)(std::rand() % 10);
        (void)(std::rand() % 10);
    }
    const Enemy& boss = ParentRecord();
    TurnToward(boss.x, boss.y, kSatelliteTurn);
    CellStep(10, 4);
    BareStep();
}

// Each update puts the satellite on the far side of its boss at the same
// distance, turned on by w: it flips between two places that turn slowly.
void Enemy::TurnAboutParent(double w, std::int32_t selfDestructSteps) {
    const Enemy& boss = ParentRecord();
    if (boss.explosionSteps >= selfDestructSteps) {
        hp = 0;
        LargeExplosion(x, y, slot);
    }
    const double qx = boss.x;
    const double qy = boss.y;
    const double r = std::sqrt((qx - x) * (qx - x) + (qy - y) * (qy - y));
    const double b = std::atan2(qy - y, qx - x) + w;
    x = qx + r * std::cos(b);
    y = qy + r * std::sin(b);
    frame += 1;
}

void Enemy::UpdateKind104(Player&) {
    if (frame % 1800 == 0) {
        SpawnEnemy(x, y, 8, 0, slot);
    }
    TurnAboutParent(0.02 * std::sin(0.01 * frame), 240);
}

void Enemy::UpdateKind105(Player&) { TurnAboutParent(kRingTurn105, 180); }
