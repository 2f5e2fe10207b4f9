#include "stage/player_shot.h"

#include <cmath>

#include "common/numeric.h"
#include "stage/actor.h"
#include "stage/enemy.h"
#include "stage/free_slots.h"
#include "stage/motion.h"
#include "stage/player.h"

namespace {

// The numbers a kind starts with; velocities depend on the spawn's angle
// and speed and are set in code.
struct ShotStats {
    std::int32_t damage;
    std::int32_t pierce;
    std::int32_t drawW;
    std::int32_t drawH;
    std::int32_t hitW;
    std::int32_t hitH;
    std::int32_t srcX;
    std::int32_t srcY;
    std::int32_t srcW;
    std::int32_t srcH;
    double ax;
    double ay;
};

// Indexed by kind; row 0 is never used. Kind 10 here is the plain shot.
constexpr ShotStats kShotStats[11] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0, 0.0},
    {1, 50, 64, 64, 48, 48, 0, 0, 64, 64, 0.0, 0.0},
    {5, 1, 32, 32, 8, 16, 288, 0, 32, 32, 0.0, 0.0},
    {1, 30, 32, 32, 8, 8, 0, 32, 32, 32, 0.0, 0.0},
    {1, 1, 32, 32, 16, 16, 0, 32, 32, 32, 0.0, -0.1},
    {1, 1, 16, 32, 8, 16, 128, 0, 16, 32, 0.0, 0.0},
    {1, 1, 32, 32, 16, 16, 128, 32, 32, 32, 0.0, 0.0},
    {10, 1, 32, 32, 32, 32, 160, 0, 64, 64, 0.0, 0.0},
    {1, 1, 16, 32, 16, 32, 144, 0, 16, 32, 0.0, -0.1},
    {2, 30, 32, 32, 8, 8, 0, 32, 32, 32, 0.0, 0.0},
    {10, 1, 64, 64, 32, 32, 0, 128, 64, 64, 0.0, 0.0},
};
// Kind 1 fired at angle 2.0.
constexpr ShotStats kLargeOrb = {1, 50, 128, 128, 96, 96, 0, 0, 64, 64, 0.0, 0.0};
// Kind 10 fired at angle 1.0: the type-3 bomb's rising pillar.
constexpr ShotStats kPillar = {5, 6000, 160, 384, 90, 384, 64, 128, 160, 384, 0.0, -0.3};
// Kind 10 fired at angle 2.0: the burst field's sprite-sheet blast.
constexpr ShotStats kBlast = {1, 6000, 96, 96, 64, 64, 512, 0, 96, 96, 0.0, 0.0};

enum Kind10Variant : std::int32_t { kPlain = 0, kPillarShot = 1, kBlastShot = 2 };

constexpr double kTurnStep = kPi / 30.0;  // kind 6 turns 6 degrees a frame

void ApplyStats(PlayerShot& s, const ShotStats& st) {
    s.damage = st.damage;
    s.pierce = st.pierce;
    s.drawW = st.drawW;
    s.drawH = st.drawH;
    s.hitW = st.hitW;
    s.hitH = st.hitH;
    s.srcX = st.srcX;
    s.srcY = st.srcY;
    s.srcW = st.srcW;
    s.srcH = st.srcH;
    s.ax = st.ax;
    s.ay = st.ay;
}

void ClearWork(PlayerShot& s) {
    for (std::int32_t& w : s.work) {
        w = 0;
    }
}

void SetVelocity(PlayerShot& s, double vx, double vy) {
    s.vx = vx;
    s.vy = vy;
}

// Velocity of the kinds that fly along the spawn's angle, with the fixed
// velocity they take when angle and speed are both 0.
void Directed(PlayerShot& s, double angle, double speed, double restVx, double restVy) {
    if (angle == 0.0 && speed == 0.0) {
        SetVelocity(s, restVx, restVy);
    } else {
        SetVelocity(s, speed * std::cos(angle), speed * std::sin(angle));
    }
}

void InitKind2(PlayerShot& s, double angle) {
    ClearWork(s);
    if (angle == 0.0) {
        SetVelocity(s, 0.0, -8.0);
        return;
    }
    SetVelocity(s, -8.0 * std::cos(angle), -8.0 * std::sin(angle));
    s.spin = TruncToInt(angle * (1.0 / (2.0 * kPi)) * 65536.0 - 16384.0);
}

void InitKind10(PlayerShot& s, double angle) {
    ClearWork(s);
    if (angle == 1.0) {
        ApplyStats(s, kPillar);
        SetVelocity(s, 0.0, 5.0);
        s.variant = kPillarShot;
        s.work[0] = TruncToInt(s.x);
        s.work[1] = TruncToInt(s.y);
    } else if (angle == 2.0) {
        ApplyStats(s, kBlast);
        SetVelocity(s, 0.0, 0.0);
        s.variant = kBlastShot;
    } else {
        SetVelocity(s, 0.0, -8.0);
        s.variant = kPlain;
    }
}

void InitKind(PlayerShot& s, double angle, double speed) {
    ApplyStats(s, kShotStats[s.kind]);
    switch (s.kind) {
    case 1:
        ClearWork(s);
        if (angle == 2.0) {
            ApplyStats(s, kLargeOrb);
        }
        SetVelocity(s, 0.0, 0.0);
        break;
    case 2:
        InitKind2(s, angle);
        break;
    case 3:
        SetVelocity(s, 0.0, -1.0);
        s.variant = TruncToInt(angle);
        break;
    case 4:
        Directed(s, angle, speed, 0.0, -3.0);
        break;
    case 5:
        Directed(s, angle, speed, 0.0, -16.0);
        break;
    case 6:
        Directed(s, angle, speed, 0.0, 6.0);
        if (!(angle == 0.0 && speed == 0.0)) {
            SetVelocity(s, s.vx + 2.0, s.vy + 2.0);
        }
        break;
    case 7:
        ClearWork(s);
        SetVelocity(s, speed * std::cos(angle), speed * std::sin(angle));
        break;
    case 8:
        Directed(s, angle, speed, 0.0, 2.0);
        if (!(angle == 0.0 && speed == 0.0)) {
            SetVelocity(s, 0.5 * speed * std::cos(angle), s.vy + 3.0);
        }
        break;
    case 9:
        Directed(s, angle, speed, 0.0, 0.0);
        if (!(angle == 0.0 && speed == 0.0)) {
            SetVelocity(s, s.vx + 2.0, s.vy + 2.0);
        }
        break;
    case 10:
        InitKind10(s, angle);
        break;
    default:
        break;
    }
}

// 5 pixels per frame straight at (tx, ty).
void AimAt(PlayerShot& s, double tx, double ty) {
    const double t = std::atan2(s.y - ty, s.x - tx);
    s.vx = -5.0 * std::cos(t);
    s.vy = -5.0 * std::sin(t);
}

// Loses 2 % a frame and stops once slower than 0.5.
double Brake(double c) {
    if (c == 0.0) {
        return c;
    }
    c = c - c * 0.02;
    if (std::fabs(c) < 0.5) {
        c = 0.0;
    }
    return c;
}

// Only enemies nearer than 1000 by |dx| + |dy| count; the lowest slot wins
// a tie.
void PickNearestTarget(PlayerShot& s, Enemy* const* enemies) {
    double best = 1000.0;
    const Enemy* target = nullptr;
    for (int i = 0; i < kEnemyPoolSize; ++i) {
        const Enemy& e = *enemies[i];
        if (e.active == 0) {
            continue;
        }
        const double d = std::fabs(s.y - e.y) + std::fabs(s.x - e.x);
        if (d < best) {
            best = d;
            target = &e;
        }
    }
    if (target != nullptr) {
        AimAt(s, target->x, target->y);
    } else {
        SetVelocity(s, 0.0, -5.0);
    }
}

// The orb flies at the nearest enemy, brakes to rest, then heads once for
// wherever the player is at that moment.
void UpdateKind1(PlayerShot& s, Enemy* const* enemies, const Player& player) {
    if (s.timer == 0) {
        PickNearestTarget(s, enemies);
    }
    if (s.work[0] == 0) {
        s.vx = Brake(s.vx);
        s.vy = Brake(s.vy);
        if (s.vx == 0.0 && s.vy == 0.0) {
            s.work[0] = 1;
            s.work[1] = 1;
        }
    }
    if (s.work[1] == 1) {
        AimAt(s, player.x, player.y);
        s.work[1] = 0;
    }
    s.spin += 5000;
}

void GrowBy(PlayerShot& s, std::int32_t draw, std::int32_t hit) {
    s.drawW += draw;
    s.drawH += draw;
    s.hitW += hit;
    s.hitH += hit;
}

void UpdateKind3(PlayerShot& s) {
    if (s.timer >= 0 && s.timer <= 30) {
        std::int32_t rate = 0;
        if (s.variant >= 1 && s.variant <= 3) {
            rate = s.variant * 2 - 1;  // 1, 3 or 5
        }
        GrowBy(s, rate, rate);
    }
    if (s.timer >= 90) {
        GrowBy(s, -2, -2);
    }
    if (s.drawW <= 0 && s.drawH <= 0) {
        s.active = 0;
    }
}

// Bounces between the field's sides, leaning the way it flies.
void UpdateKind5(PlayerShot& s) {
    if (s.vx == 0.0) {
        return;
    }
    if (s.x <= 300.0 || s.x >= 780.0) {
        s.vx = -s.vx;
    }
    if (s.vx < 0.0) {
        s.spin = -9830;
    } else if (s.vx > 0.0) {
        s.spin = 9830;
    }
}

// Turns toward the first live enemy in slot order, however far away.
void UpdateKind6(PlayerShot& s, Enemy* const* enemies) {
    for (int i = 0; i < kEnemyPoolSize; ++i) {
        const Enemy& e = *enemies[i];
        if (e.active == 0) {
            continue;
        }
        const double c = (e.x - s.x) * s.vy - (e.y - s.y) * s.vx;
        const double theta = c > 0.0 ? -kTurnStep : kTurnStep;
        const double vx = s.vx * std::cos(theta) - s.vy * std::sin(theta);
        const double vy = s.vx * std::sin(theta) + s.vy * std::cos(theta);
        SetVelocity(s, vx, vy);
        return;
    }
}

void UpdateKind7(PlayerShot& s) {
    if (s.work[0] == 0) {
        s.vx = Brake(s.vx);
        s.vy = Brake(s.vy);
    }
    if (s.timer >= 60) {
        s.ay = -0.5;
        s.work[0] = 1;
    }
    if (s.timer >= 120) {
        s.active = 0;
    }
    s.spin += 1000;
}

void UpdateKind9(PlayerShot& s) {
    if (s.timer >= 0 && s.timer <= 30) {
        GrowBy(s, 6, 3);
    }
    if (s.timer >= 90) {
        GrowBy(s, -2, -2);
        s.alpha -= 3;
    }
    if ((s.drawW <= 0 && s.drawH <= 0) || s.alpha == 0) {
        s.active = 0;
    }
}

// The blast sheet: four cells a row, four rows, two frames a cell.
void UpdateBlast(PlayerShot& s) {
    if (s.timer % 2 == 0) {
        s.srcX += 96;
    }
    if (s.srcX >= 896) {
        s.srcX = 512;
        s.srcY += 96;
    }
    if (s.srcY >= 384) {
        s.active = 0;
    }
}

// While the pillar still rises slowly it leaves an afterimage every ten
// frames at the point where it started.
void UpdateKind10(PlayerShot& s) {
    if (s.variant == kPillarShot) {
        if (s.vy >= -2.0 && s.timer >= 10 && s.timer % 10 == 0) {
            SpawnActor(static_cast<double>(s.work[0]), static_cast<double>(s.work[1]), 10, 2,
                       s.slot);
        }
    } else if (s.variant == kBlastShot) {
        UpdateBlast(s);
    }
}

void MotionStep(PlayerShot& s) {
    ApplyMotion(s);
    s.timer += 1;
}

}  // namespace

void SpawnPlayerShot(double x, double y, std::int32_t kind, double angle, double speed) {
    const int slot = FirstFreeSlot(PlayerShotTable, SlotHints.playerShots, kPlayerShotPoolSize);
    if (slot >= 0 && kind >= 1 && kind <= 10) {
        PlayerShot& s = *PlayerShotTable[slot];
        s.x = x;
        s.y = y;
        s.active = 1;
        s.kind = kind;
        s.timer = 0;
        s.spin = 0;
        s.alpha = 255;
        InitKind(s, angle, speed);
    }
}

void PlayerShot::Update(Enemy* const* enemies, const Player& player) {
    switch (kind) {
    case 1:
        UpdateKind1(*this, enemies, player);
        break;
    case 2:
        break;
    case 3:
        UpdateKind3(*this);
        break;
    case 4:
    case 8:
        spin += 1000;
        break;
    case 5:
        UpdateKind5(*this);
        break;
    case 6:
        UpdateKind6(*this, enemies);
        break;
    case 7:
        UpdateKind7(*this);
        break;
    case 9:
        UpdateKind9(*this);
        break;
    case 10:
        UpdateKind10(*this);
        break;
    default:
        return;
    }
    MotionStep(*this);
}

void PlayerShot::CheckBounds() {
    if (kind == 10) {
        // The pillar is 384 pixels tall, so kind 10 leaves only far outside.
        if (x < 0.0 || x > 800.0 || y < -512.0 || y > 900.0) {
            active = 0;
        }
        return;
    }
    if (x < 200.0 || x > 800.0 || y < 0.0 || y > 800.0) {
        active = 0;
    }
}

void PlayerShot::Hit(std::int32_t strength) {
    if (kind == 8) {
        SpawnPlayerShot(x, y, 9, 0.0, 0.0);
    }
    pierce -= strength;
    if (pierce <= 0) {
        active = 0;
    }
}
