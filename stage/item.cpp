#include "stage/item.h"

void SpawnItem(double, double, std::int32_t) {}

void Item::Update(const Player&) {}
void Item::CheckBounds() {}
void Item::Collect() {}
