#include "stage/enemy.h"

#include <cmath>

#include "stage/enemy_kinds.h"

Enemy::Enemy()
    : peers{},
      scoreValue(1),
      work(0),
      childCount(0),
      spareWords2to4{},
      phase(0),
      phaseStart(0),
      phaseLength(0),
      spareWords8to17{},
      explosionSteps(0),
      spareWord19(0),
      slot(0),
      parent(0),
      spawnArg(0),
      strength(1),
      x(500.0),
      y(100.0),
      drawW(32),
      drawH(32),
      hitW(16),
      hitH(16),
      vx(0.0),
      vy(0.0),
      ax(0.0),
      ay(0.0),
      active(0),
      frame(0),
      fireTimer(0),
      hp(0),
      heading(0.0),
      spin(0.0),
      kind(0),
      srcH(0),
      srcW(0),
      srcX(0),
      srcY(0),
      alpha(255) {}

void Enemy::Update(Player& player) {
    (void)player;
}

void Enemy::CheckAlive() {}

void Enemy::TakeDamage(std::int32_t damage) {
    (void)damage;
}

void Enemy::InitCommon(std::int32_t, const EnemyStats&, double, double, std::int32_t, std::int32_t) {}
void Enemy::MotionStep() {}
void Enemy::MirroredStep() {}
void Enemy::VelocityStep() {}
void Enemy::TurnToward(double, double, double) {}
void Enemy::CellStep(std::int32_t, std::int32_t) {}
void Enemy::CountDownFireTimer() {}
void Enemy::Fire(std::int32_t, double, double, double, std::int32_t, Player&) {}
void Enemy::TrailActor(std::int32_t) {}
void Enemy::ClearWorkWords() {}
void Enemy::Initialise(std::int32_t, double, double, std::int32_t, std::int32_t) {}
void Enemy::Die() {}

void SpawnEnemy(double, double, std::int32_t, std::int32_t, std::int32_t) {}
