#pragma once
// The starting numbers of the ordinary enemy kinds 1 to 15, one row per kind.
#include "stage/enemy.h"

// Indexed by kind; row 0 is unused.
extern const EnemyStats kEnemyKindStats[16];
