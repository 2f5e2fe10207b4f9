#pragma once
// Everything the enemies fire: one record of the stage's pool of 301,
// reached through EnemyBulletTable. Five kinds share the record.
#include <cstdint>

#include "stage/stage_tables.h"

class Player;

class EnemyBullet {
public:
    EnemyBullet();

    // Runs the rule of kind 1..5; kinds 3 and 4 hand the player on to the
    // bullets they fire.
    void Update(const Player& player);
    // Clears active once the bullet has left the field (NaN counts as out).
    void CheckBounds();
    // A hit on the player or a guard: one particle, and the slot is free.
    void Erase();

    void InitKind1(double x0, double y0, double angle, double angle2, double speed,
                   std::int32_t newVariant);
    void InitKind2(double x0, double y0, double angle, double angle2, double speed,
                   std::int32_t newVariant);
    void InitKind3(double x0, double y0, std::int32_t newVariant);
    void InitKind4(double x0, double y0, std::int32_t newVariant);
    void InitKind5(double x0, double y0, std::int32_t newVariant, const Player* player);

    // The record, in its fixed order.
    std::int32_t variant;
    std::int32_t slot;
    double x;
    double y;
    std::int32_t drawW;
    std::int32_t drawH;
    std::int32_t hitW;
    std::int32_t hitH;
    double vx;
    double vy;
    double ax;
    double ay;
    std::uint8_t active;
    std::int32_t kind;
    std::int32_t timer;
    double damage;
    std::int32_t alpha;
    std::int32_t spin;
    std::int32_t srcW;
    std::int32_t srcH;
    std::int32_t srcX;
    std::int32_t srcY;

private:
    void Start(std::int32_t newKind, double x0, double y0, std::int32_t newVariant);
    void MotionStep();
    void UpdateKind2();
    void UpdateKind3(const Player& player);
    void UpdateKind4(const Player& player);
};

// Takes the first free slot 0..300 and runs the kind's initialiser; a full
// pool or a kind outside 1..5 drops the request. player may be null for a
// caller that fires only kind 2.
void SpawnEnemyBullet(double x, double y, std::int32_t kind, double angle, double angle2,
                      double speed, std::int32_t variant, const Player* player);
// The entry that enemies, bosses and bullets fire through.
void FireEnemyBullet(double x, double y, std::int32_t kind, double angle, double angle2,
                     double speed, std::int32_t variant, const Player* player);
