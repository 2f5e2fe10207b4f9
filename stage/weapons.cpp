// The character weapons: each type update fires its volley and bomb around
// the shared movement, cell and cooldown steps of the player.
#include <cstdlib>

#include "common/globals.h"
#include "common/numeric.h"
#include "stage/actor.h"
#include "stage/guard.h"
#include "stage/player.h"
#include "stage/player_shot.h"
#include "stage/stage_status.h"
#include "stage/stage_tables.h"

namespace {

constexpr int kSoundType1Shot = 3;
constexpr int kSoundType2Shot = 4;
constexpr int kSoundType3Shot = 5;
constexpr int kSoundBomb = 7;
constexpr int kSoundPillar = 8;

constexpr std::int32_t kBombPeriod = 180;
constexpr std::int32_t kType1VolleyPeriod = 60;
constexpr std::int32_t kType2VolleyPeriod = 120;
constexpr std::int32_t kType3SidePeriod = 40;
constexpr std::int32_t kType4VolleyPeriod = 5;
constexpr std::int32_t kType5VolleyPeriod = 60;

// Type 3 bombs again while X stays held once its cooldown is inside this window.
constexpr std::int32_t kRepeatFirst = 120;
constexpr std::int32_t kRepeatLast = 150;
// With this little time left the pillar brings two more beside it.
constexpr double kSidePillarTime = 30.0;

constexpr double kPillarVariant = 1.0;

// Shot kinds of the weapons.
constexpr std::int32_t kShotOrb = 1;
constexpr std::int32_t kShotStar = 2;
constexpr std::int32_t kShotWave = 3;
constexpr std::int32_t kShotPellet = 4;
constexpr std::int32_t kShotNeedle = 5;
constexpr std::int32_t kShotSide = 6;
constexpr std::int32_t kShotSpark = 7;
constexpr std::int32_t kShotBurst = 8;
constexpr std::int32_t kShotPillar = 10;

constexpr std::int32_t kGuardBurstField = 4;
constexpr std::int32_t kGuardAura = 5;
constexpr std::int32_t kAuraArg = 0;
constexpr std::int32_t kEraserColumnArg = 2;

struct AngledShot {
    double angle;
    double speed;
};

// Type 2's centre shots by level: an optional orb, then the sparks.
struct Type2Volley {
    double waveVariant;
    bool orb;
    double orbAngle;
    int sparkCount;
    AngledShot sparks[6];
};
constexpr Type2Volley kType2Volleys[6] = {
    {0.0, false, 0.0, 0, {}},  // no level 0
    {1.0, false, 0.0, 0, {}},
    {2.0, false, 0.0, 0, {}},
    {3.0, false, 0.0, 4, {{kPi / 5.0, 4.0}, {kPi / 5.0, 2.0}, {4.0 * kPi / 5.0, 2.0}, {4.0 * kPi / 5.0, 4.0}}},
    {3.0, true, 0.0, 4, {{kPi / 5.0, 4.0}, {kPi / 5.0, 2.0}, {4.0 * kPi / 5.0, 2.0}, {4.0 * kPi / 5.0, 4.0}}},
    {3.0, true, 1.0, 6,
     {{kPi / 5.0, 5.0},
      {kPi / 5.0, 4.0},
      {kPi / 5.0, 2.0},
      {4.0 * kPi / 5.0, 2.0},
      {4.0 * kPi / 5.0, 4.0},
      {4.0 * kPi / 5.0, 5.0}}},
};

// Type 3's needles by level: straight ones at these x offsets, then the
// fast angled ones of level 5.
struct AimedNeedle {
    double dx;
    double angle;
};
struct Type3Volley {
    int straightCount;
    double straight[5];
    int angledCount;
    AimedNeedle angled[4];
    std::int32_t period;
};
constexpr double kAngledNeedleSpeed = 16.0;
constexpr Type3Volley kType3Volleys[6] = {
    {0, {}, 0, {}, 0},  // no level 0
    {1, {0.0}, 0, {}, 10},
    {2, {5.0, -5.0}, 0, {}, 10},
    {2, {-5.0, 5.0}, 0, {}, 5},
    {5, {-20.0, -10.0, 0.0, 10.0, 20.0}, 0, {}, 5},
    {5,
     {-20.0, -10.0, 0.0, 10.0, 20.0},
     4,
     {{25.0, -kPi / 5.0}, {-25.0, 6.0 * kPi / 5.0}, {25.0, -kPi / 6.0}, {-25.0, 7.0 * kPi / 6.0}},
     5},
};

// Type 4's nine pillars, (dx, dy) from the craft.
constexpr double kType4Spread[9][2] = {
    {50.0, 0.0}, {25.0, 0.0}, {10.0, 10.0}, {5.0, 0.0},   {0.0, 0.0},
    {-5.0, 0.0}, {-10.0, 10.0}, {-25.0, 0.0}, {-50.0, 0.0},
};

bool Held(int input) { return InputFlags[input] != 0; }

bool HasPowerLevel(const Player& p) { return p.powerLevel >= 1 && p.powerLevel <= 5; }

bool CanFire(const Player& p) { return Held(kInputShot) && p.shotCooldown == 0; }

bool CanBomb(const Player& p) { return Held(kInputBomb) && p.bombs >= 1 && p.bombCooldown == 0; }

// The cut-in's y carries the character, which picks its picture.
void ShowCutIn(const Player& p) {
    SpawnActor(600.0, static_cast<double>(p.characterType), kActorCutIn, 0, 0);
}

void SpendBomb(Player& p) {
    p.bombCooldown += kBombPeriod;
    p.bombs -= 1;
}

// Two rand() calls per pellet whether or not the pool takes it.
void FirePellets(const Player& p, int count) {
    for (int i = 0; i < count; ++i) {
        const int r1 = std::rand();
        const int r2 = std::rand();
        const double angle = ((r1 % 628) * 0.001 - 0.314) - kPi / 2.0;
        const double speed = r2 % 12 + 6;
        SpawnPlayerShot(p.x, p.y, kShotPellet, angle, speed);
    }
}

void FireType1Volley(Player& p) {
    SoundRequest[kSoundType1Shot] = 1;
    FirePellets(p, p.powerLevel <= 2 ? 11 : 33);
    if (p.powerLevel >= 2) {
        SpawnPlayerShot(p.x + 25.0, p.y, kShotBurst, 0.0, 1.0);
        SpawnPlayerShot(p.x - 25.0, p.y, kShotBurst, kPi, 1.0);
    }
    if (p.powerLevel == 5) {
        constexpr double kStarAngles[5] = {0.0, 3.0 * kPi / 5.0, 2.0 * kPi / 5.0, 7.0 * kPi / 10.0,
                                           3.0 * kPi / 10.0};
        for (double angle : kStarAngles) {
            SpawnPlayerShot(p.x, p.y, kShotStar, angle, 0.0);
        }
    }
    p.shotCooldown += kType1VolleyPeriod;
}

void FireType2Volley(Player& p) {
    const Type2Volley& v = kType2Volleys[p.powerLevel];
    SoundRequest[kSoundType2Shot] = 1;
    SpawnPlayerShot(p.x + 50.0, p.y, kShotWave, v.waveVariant, 0.0);
    SpawnPlayerShot(p.x - 50.0, p.y, kShotWave, v.waveVariant, 0.0);
    if (v.orb) {
        SpawnPlayerShot(p.x, p.y, kShotOrb, v.orbAngle, 0.0);
    }
    for (int i = 0; i < v.sparkCount; ++i) {
        SpawnPlayerShot(p.x, p.y, kShotSpark, v.sparks[i].angle, v.sparks[i].speed);
    }
    p.subCooldown += kType2VolleyPeriod;
}

void FireType3Volley(Player& p) {
    const Type3Volley& v = kType3Volleys[p.powerLevel];
    SoundRequest[kSoundType3Shot] = 1;
    for (int i = 0; i < v.straightCount; ++i) {
        SpawnPlayerShot(p.x + v.straight[i], p.y, kShotNeedle, 0.0, 0.0);
    }
    for (int i = 0; i < v.angledCount; ++i) {
        SpawnPlayerShot(p.x + v.angled[i].dx, p.y, kShotNeedle, v.angled[i].angle, kAngledNeedleSpeed);
    }
    if (p.subCooldown == 0) {
        SpawnPlayerShot(p.x + 25.0, p.y, kShotSide, 0.0, 0.0);
        SpawnPlayerShot(p.x - 25.0, p.y, kShotSide, 0.0, 0.0);
        p.subCooldown += kType3SidePeriod;
    }
    p.shotCooldown += v.period;
}

// The pillar rides with an eraser column that clears bullets along its way.
void RaisePillar(const Player& p) {
    SpawnGuard(p.x, p.y, kGuardAura, kEraserColumnArg);
    SpawnPlayerShot(p.x, p.y, kShotPillar, kPillarVariant, 0.0);
}

void Type3Bomb(Player& p) {
    if (p.bombCooldown == 0) {
        SoundRequest[kSoundBomb] = 1;
        SoundRequest[kSoundPillar] = 1;
        RaisePillar(p);
        ShowCutIn(p);
        if (CurrentStatus->timeLeft <= kSidePillarTime) {
            SpawnPlayerShot(p.x + 100.0, p.y, kShotPillar, kPillarVariant, 0.0);
            SpawnPlayerShot(p.x - 100.0, p.y, kShotPillar, kPillarVariant, 0.0);
        }
        SpendBomb(p);
    }
    // Still holding X: the next pillar follows 30 frames after the last.
    if (p.bombs >= 1 && p.bombCooldown >= kRepeatFirst && p.bombCooldown <= kRepeatLast) {
        SoundRequest[kSoundBomb] = 1;
        RaisePillar(p);
        p.bombCooldown = kBombPeriod;
        p.bombs -= 1;
    }
}

// The unselectable types flip through three cells and count only their shot.
void TestTypeTail(Player& p) {
    if (p.appearFrames % 10 == 0) {
        p.srcX += 64;
        if (p.srcX >= 192) {
            p.srcX = 0;
        }
    }
    if (p.shotCooldown > 0) {
        p.shotCooldown -= 1;
    }
    p.appearFrames += 1;
}

}  // namespace

// Shots and the bomb leave from where the craft was when the frame began.
void Player::UpdateType1() {
    if (CanFire(*this) && HasPowerLevel(*this)) {
        FireType1Volley(*this);
    }
    if (CanBomb(*this)) {
        SoundRequest[kSoundBomb] = 1;
        SpawnGuard(x, y, kGuardBurstField, 0);
        ShowCutIn(*this);
        SpendBomb(*this);
    }
    MovementStep();
    CellStep();
    CooldownStep();
}

// Paced by subCooldown alone; shotCooldown stays wherever it is.
void Player::UpdateType2() {
    if (CanFire(*this) && HasPowerLevel(*this) && subCooldown == 0) {
        FireType2Volley(*this);
    }
    MovementStep();
    CellStep();
    if (CanBomb(*this)) {
        SoundRequest[kSoundBomb] = 1;
        SpawnGuard(x, y, kGuardAura, kAuraArg);
        ShowCutIn(*this);
        SpendBomb(*this);
    }
    CooldownStep();
}

void Player::UpdateType3() {
    if (CanFire(*this) && HasPowerLevel(*this)) {
        FireType3Volley(*this);
    }
    MovementStep();
    CellStep();
    if (Held(kInputBomb) && bombs >= 1) {
        Type3Bomb(*this);
    }
    CooldownStep();
}

void Player::UpdateType4() {
    if (CanFire(*this)) {
        for (const auto& at : kType4Spread) {
            SpawnPlayerShot(x + at[0], y + at[1], kShotPillar, 0.0, 0.0);
        }
        shotCooldown += kType4VolleyPeriod;
        SpawnActor(x, y, kActorPlayerDot, 0, 0);
    }
    MovementStep();
    TestTypeTail(*this);
}

void Player::UpdateType5() {
    if (appearFrames % 5 == 0) {
        SpawnActor(x, y, kActorHomingDot, 0, 0);
    }
    if (CanFire(*this)) {
        SpawnPlayerShot(x, y, kShotOrb, 0.0, 0.0);
        shotCooldown += kType5VolleyPeriod;
    }
    MovementStep();
    TestTypeTail(*this);
}
