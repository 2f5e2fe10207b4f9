#include "stage/enemy_bullet.h"

#include <cmath>
#include <cstdlib>

#include "common/numeric.h"
#include "stage/actor.h"
#include "stage/free_slots.h"
#include "stage/motion.h"
#include "stage/player.h"

namespace {

// A burst bullet's second direction is a random whole number times the
// radians-to-degrees factor, taken as radians: it only scatters the spray.
constexpr double kBurstAngleFactor = 57.29577951308232;

// What each kind shows and costs; variant 2 of kinds 1 and 5 is the large
// bullet.
struct BulletLook {
    std::int32_t drawSize;
    std::int32_t hitSize;
    std::int32_t largeDrawSize;
    std::int32_t largeHitSize;
    std::int32_t srcX;
    std::int32_t srcY;
    std::int32_t srcSize;
    double damage;
};

// Indexed by kind; row 0 is unused.
const BulletLook kBulletLooks[6] = {
    {0, 0, 0, 0, 0, 0, 0, 0.0},
    {32, 8, 128, 64, 0, 0, 32, 20.0},
    {32, 8, 32, 8, 416, 0, 32, 35.0},
    {64, 32, 64, 32, 64, 0, 64, 50.0},
    {64, 32, 64, 32, 0, 64, 64, 35.0},
    {24, 8, 96, 32, 0, 0, 32, 20.0},
};

// The bullets' field, edges inside; a position that is not a number fails
// every comparison and so counts as outside.
bool InsideField(double x, double y) {
    return x >= 200.0 && x <= 800.0 && y >= 0.0 && y <= 600.0;
}

}  // namespace

EnemyBullet::EnemyBullet()
    : variant(0), slot(0), x(0.0), y(0.0), drawW(8), drawH(8), hitW(8), hitH(0), vx(0.0),
      vy(0.0), ax(0.0), ay(0.0), active(0), kind(0), timer(0), damage(0.0), alpha(255), spin(0),
      srcW(0), srcH(0), srcX(0), srcY(0) {}

void EnemyBullet::Start(std::int32_t newKind, double x0, double y0, std::int32_t newVariant) {
    const BulletLook& look = kBulletLooks[newKind];
    const bool large = newVariant == 2;
    x = x0;
    y = y0;
    variant = newVariant;
    kind = newKind;
    timer = 0;
    active = 1;
    alpha = 255;
    spin = 0;
    ax = 0.0;
    ay = 0.0;
    drawW = drawH = large ? look.largeDrawSize : look.drawSize;
    hitW = hitH = large ? look.largeHitSize : look.hitSize;
    srcX = look.srcX;
    srcY = look.srcY;
    srcW = srcH = look.srcSize;
    damage = look.damage;
}

void EnemyBullet::InitKind1(double x0, double y0, double angle, double angle2, double speed,
                            std::int32_t newVariant) {
    Start(1, x0, y0, newVariant);
    vx = speed * std::cos(angle2);
    vy = speed * std::sin(angle2);
    if (newVariant != 1) {
        vx += 2.0 * std::cos(angle);
        vy += 2.0 * std::sin(angle);
    }
}

void EnemyBullet::InitKind2(double x0, double y0, double angle, double angle2, double speed,
                            std::int32_t newVariant) {
    Start(2, x0, y0, newVariant);
    vx = std::cos(angle) + speed * std::cos(angle2);
    vy = std::sin(angle) + speed * std::sin(angle2);
}

void EnemyBullet::InitKind3(double x0, double y0, std::int32_t newVariant) {
    Start(3, x0, y0, newVariant);
    vx = 0.0;
    vy = 1.0;
}

void EnemyBullet::InitKind4(double x0, double y0, std::int32_t newVariant) {
    Start(4, x0, y0, newVariant);
    vx = 0.0;
    vy = 4.0;
    ax = newVariant == -1 ? -0.05 : 0.05;
}

// A bullet fired from the player's very centre (or with no player to aim
// at) has no direction; it falls straight down at the same 5 pixels per
// frame and leaves at the bottom edge like any other.
void EnemyBullet::InitKind5(double x0, double y0, std::int32_t newVariant, const Player* player) {
    Start(5, x0, y0, newVariant);
    vx = 0.0;
    vy = 5.0;
    if (player == nullptr) {
        return;
    }
    const double dx = player->x - x0;
    const double dy = player->y - y0;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d > 0.0 && std::isfinite(d)) {
        vx = 5.0 * dx / d;
        vy = 5.0 * dy / d;
    }
}

void EnemyBullet::MotionStep() {
    ApplyMotion(*this);
    timer += 1;
}

void EnemyBullet::Update(const Player& player) {
    switch (kind) {
        case 1:
            MotionStep();
            spin += 1000;
            break;
        case 2:
            UpdateKind2();
            break;
        case 3:
            UpdateKind3(player);
            break;
        case 4:
            UpdateKind4(player);
            break;
        case 5:
            MotionStep();
            break;
        default:
            break;
    }
}

// Shrinks by one pixel every fifth update from the 60th on until nothing
// is left.
void EnemyBullet::UpdateKind2() {
    timer += 1;
    spin += 1000;
    ApplyMotion(*this);
    if (timer % 5 != 0 || timer < 60) {
        return;
    }
    drawW -= 1;
    drawH -= 1;
    if (hitW > 0) {
        hitW -= 1;
        hitH -= 1;
    }
    if (drawW <= 0) {
        active = 0;
    }
}

void EnemyBullet::UpdateKind3(const Player& player) {
    if (timer == 120 || variant == 2) {
        for (int i = 0; i < 11; ++i) {
            const int r = std::rand() % 360;
            const int w = std::rand() % 6 + 3;
            FireEnemyBullet(x, y, 1, 0.0, r * kBurstAngleFactor, w, 0, &player);
        }
        active = 0;
    }
    MotionStep();
}

// atan2 takes vx as its ordinate here: with vy at 4 the trail still drifts
// back against the bullet's own curve.
void EnemyBullet::UpdateKind4(const Player& player) {
    if (timer % 2 == 0) {
        const int r1 = std::rand() % 64 - 32;
        const int r2 = std::rand() % 64 - 32;
        const double theta = std::atan2(vx, vy);
        FireEnemyBullet(x + r1, y + r2, 1, 0.0, -theta - kHalfPi, 2.0, 1, &player);
    }
    MotionStep();
}

void EnemyBullet::CheckBounds() {
    if (!InsideField(x, y)) {
        active = 0;
    }
}

void EnemyBullet::Erase() {
    SpawnActor(x, y, kActorSpark, 0, slot);
    active = 0;
}

void SpawnEnemyBullet(double x, double y, std::int32_t kind, double angle, double angle2,
                      double speed, std::int32_t variant, const Player* player) {
    const int slot = FirstFreeSlot(EnemyBulletTable, SlotHints.enemyBullets, kEnemyBulletPoolSize);
    if (slot >= 0) {
        EnemyBullet& bullet = *EnemyBulletTable[slot];
        switch (kind) {
            case 1:
                bullet.InitKind1(x, y, angle, angle2, speed, variant);
                break;
            case 2:
                bullet.InitKind2(x, y, angle, angle2, speed, variant);
                break;
            case 3:
                bullet.InitKind3(x, y, variant);
                break;
            case 4:
                bullet.InitKind4(x, y, variant);
                break;
            case 5:
                bullet.InitKind5(x, y, variant, player);
                break;
            default:
                break;
        }
    }
}

void FireEnemyBullet(double x, double y, std::int32_t kind, double angle, double angle2,
                     double speed, std::int32_t variant, const Player* player) {
    SpawnEnemyBullet(x, y, kind, angle, angle2, speed, variant, player);
}
