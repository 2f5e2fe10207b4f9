#pragma once
// Every projectile on the player's side: the character weapons' shots, the
// options' and bomb fields' shots, and the burst a kind-8 shot leaves where
// it hits. Ten kinds share the record.
#include <cstdint>

#include "stage/stage_tables.h"

class Enemy;
class Player;

class PlayerShot {
public:
    std::int32_t work[10] = {};
    std::int32_t slot = 0;
    std::int32_t variant = 0;
    double x = 0.0;
    double y = 0.0;
    std::int32_t drawW = 0;
    std::int32_t drawH = 0;
    std::int32_t hitW = 0;
    std::int32_t hitH = 0;
    std::int32_t srcW = 0;
    std::int32_t srcH = 0;
    std::int32_t srcX = 0;
    std::int32_t srcY = 0;
    double vx = 0.0;
    double vy = 0.0;
    double ax = 0.0;
    double ay = 0.0;
    std::uint8_t active = 0;
    std::int32_t kind = 0;
    std::int32_t timer = 0;
    std::int32_t alpha = 0;
    std::int32_t damage = 0;
    std::int32_t pierce = 0;
    std::int32_t spin = 0;

    // enemies: the stage's 101 enemy pointers in slot order.
    void Update(Enemy* const* enemies, const Player& player);
    void CheckBounds();
    // Called right after the enemy took this shot's damage.
    void Hit(std::int32_t strength);
};

// First free slot of PlayerShotTable; a full pool or a kind outside 1..10
// drops the request. The angle 1.0 / 2.0 / 3.0 picks variants of some kinds.
void SpawnPlayerShot(double x, double y, std::int32_t kind, double angle, double speed);
