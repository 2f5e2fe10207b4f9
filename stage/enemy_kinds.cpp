#include "stage/enemy_kinds.h"

#include "stage/enemy.h"

const EnemyStats kEnemyKindStats[16] = {};

void Enemy::InitKind1(double, double, std::int32_t, std::int32_t) {}
void Enemy::InitKind2(double, double, std::int32_t, std::int32_t) {}
void Enemy::InitKind3(double, double, std::int32_t, std::int32_t) {}
void Enemy::InitKind4(double, double, std::int32_t, std::int32_t) {}
void Enemy::InitKind5(double, double, std::int32_t, std::int32_t) {}
void Enemy::InitKind6(double, double, std::int32_t, std::int32_t) {}
void Enemy::InitKind7(double, double, std::int32_t, std::int32_t) {}
void Enemy::InitKind8(double, double, std::int32_t, std::int32_t) {}
void Enemy::InitKind9(double, double, std::int32_t, std::int32_t) {}
void Enemy::InitKind10(double, double, std::int32_t, std::int32_t) {}
void Enemy::InitKind11(double, double, std::int32_t, std::int32_t) {}
void Enemy::InitKind12(double, double, std::int32_t, std::int32_t) {}
void Enemy::InitKind13(double, double, std::int32_t, std::int32_t) {}
void Enemy::InitKind14(double, double, std::int32_t, std::int32_t) {}
void Enemy::InitKind15(double, double, std::int32_t, std::int32_t) {}
void Enemy::UpdateKind1(Player&) {}
void Enemy::UpdateKind2(Player&) {}
void Enemy::UpdateKind3(Player&) {}
void Enemy::UpdateKind4(Player&) {}
void Enemy::UpdateKind5(Player&) {}
void Enemy::UpdateKind6(Player&) {}
void Enemy::UpdateKind7(Player&) {}
void Enemy::UpdateKind8(Player&) {}
void Enemy::UpdateKind9(Player&) {}
void Enemy::UpdateKind10(Player&) {}
void Enemy::UpdateKind11(Player&) {}
void Enemy::UpdateKind12(Player&) {}
void Enemy::UpdateKind13(Player&) {}
void Enemy::UpdateKind14(Player&) {}
void Enemy::UpdateKind15(Player&) {}
void Enemy::BurstKind13() {}
