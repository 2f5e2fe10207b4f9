#pragma once
// The enemy tests' own small stage: the pools an enemy reaches (enemies,
// enemy bullets, actors, items, the status), pointed to by the global
// tables as the stage constructor would, and a player to aim at.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "common/globals.h"
#include "stage/actor.h"
#include "stage/enemy.h"
#include "stage/enemy_bullet.h"
#include "stage/item.h"
#include "stage/player.h"
#include "stage/stage_status.h"
#include "stage/stage_tables.h"
#include "tests/game/pool_links.h"

struct EnemyPools {
    Enemy enemies[kEnemyPoolSize];
    EnemyBullet bullets[kEnemyBulletPoolSize];
    Actor actors[kActorPoolSize];
    Item items[kItemPoolSize];
    StageStatus status;
    Player player;

    EnemyPools() {
        LinkPool(enemies, EnemyTable);
        LinkPeers(enemies);
        LinkPool(bullets, EnemyBulletTable);
        LinkPool(actors, ActorTable);
        LinkPeers(actors);
        LinkPool(items, ItemTable);
        CurrentStatus = &status;
        for (std::uint8_t& flag : SoundRequest) {
            flag = 0;
        }
    }
};

class EnemyTest : public ::testing::Test {
protected:
    void SetUp() override { pools = std::make_unique<EnemyPools>(); }

    Enemy& Spawn(std::int32_t kind, double x, double y, std::int32_t arg = 0, std::int32_t parent = 0) {
        SpawnEnemy(x, y, kind, arg, parent);
        for (int i = kEnemyPoolSize - 1; i >= 0; --i) {
            if (pools->enemies[i].active != 0 && pools->enemies[i].kind == kind) {
                return pools->enemies[i];
            }
        }
        ADD_FAILURE() << "kind " << kind << " was not spawned";
        return pools->enemies[0];
    }

    Player& player() { return pools->player; }

    // Active actors of a kind, cleared afterwards so the pool never fills.
    int TakeActors(std::int32_t kind) {
        int n = 0;
        for (Actor& a : pools->actors) {
            if (a.active != 0) {
                n += a.kind == kind ? 1 : 0;
                a.active = 0;
            }
        }
        return n;
    }

    // Active bullets, in slot order, cleared afterwards.
    std::vector<EnemyBullet> TakeBullets() {
        std::vector<EnemyBullet> out;
        for (EnemyBullet& b : pools->bullets) {
            if (b.active != 0) {
                out.push_back(b);
                b.active = 0;
            }
        }
        return out;
    }

    std::unique_ptr<EnemyPools> pools;
};
