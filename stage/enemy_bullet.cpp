#include "stage/enemy_bullet.h"

EnemyBullet::EnemyBullet()
    : variant(0), slot(0), x(0.0), y(0.0), drawW(8), drawH(8), hitW(8), hitH(0), vx(0.0),
      vy(0.0), ax(0.0), ay(0.0), active(0), kind(0), timer(0), damage(0.0), alpha(255), spin(0),
      srcW(0), srcH(0), srcX(0), srcY(0) {}

void EnemyBullet::Update(const Player&) {}
void EnemyBullet::CheckBounds() {}
void EnemyBullet::Erase() { active = 0; }

void EnemyBullet::InitKind1(double, double, double, double, double, std::int32_t) {}
void EnemyBullet::InitKind2(double, double, double, double, double, std::int32_t) {}
void EnemyBullet::InitKind3(double, double, std::int32_t) {}
void EnemyBullet::InitKind4(double, double, std::int32_t) {}
void EnemyBullet::InitKind5(double, double, std::int32_t, const Player*) {}
void EnemyBullet::Start(std::int32_t, double, double, std::int32_t) {}
void EnemyBullet::MotionStep() {}
void EnemyBullet::UpdateKind2() {}
void EnemyBullet::UpdateKind3(const Player&) {}
void EnemyBullet::UpdateKind4(const Player&) {}

void SpawnEnemyBullet(double, double, std::int32_t, double, double, double, std::int32_t,
                      const Player*) {}
void FireEnemyBullet(double x, double y, std::int32_t kind, double angle, double angle2,
                     double speed, std::int32_t variant, const Player* player) {
    SpawnEnemyBullet(x, y, kind, angle, angle2, speed, variant, player);
}
