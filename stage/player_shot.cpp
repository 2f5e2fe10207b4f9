#include "stage/player_shot.h"

void SpawnPlayerShot(double, double, std::int32_t, double, double) {}

void PlayerShot::Update(Enemy* const*, const Player&) {}

void PlayerShot::CheckBounds() {}

void PlayerShot::Hit(std::int32_t) {}
