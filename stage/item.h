#pragma once
// The pick-ups that enemies of kinds 1 to 5 leave behind; they sink down
// the field until the player touches them or they leave it.
#include <cstdint>

#include "stage/stage_tables.h"

class Player;

class Item {
public:
    std::int32_t slot = 0;
    double x = 0.0;
    double y = 0.0;
    std::int32_t drawW = 0;
    std::int32_t drawH = 0;
    std::int32_t hitW = 0;
    std::int32_t hitH = 0;
    double vx = 0.0;
    double vy = 0.0;
    double ax = 0.0;
    double ay = 0.0;
    std::uint8_t active = 0;
    std::int32_t kind = 0;
    std::int32_t timer = 0;
    std::int32_t alpha = 0;
    std::int32_t spin = 0;
    std::int32_t srcW = 0;
    std::int32_t srcH = 0;
    std::int32_t srcX = 0;
    std::int32_t srcY = 0;

    // The player is handed over by the update pass; no item reads it.
    void Update(const Player& player);
    void CheckBounds();
    // The pick-up sound and the end of the item; the effect is the caller's.
    void Collect();
};

// First free slot of ItemTable; a full pool or a kind outside 1..5 drops
// the request.
void SpawnItem(double x, double y, std::int32_t kind);
