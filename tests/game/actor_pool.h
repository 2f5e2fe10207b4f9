#pragma once
// A stage actor pool of its own, linked as the stage constructor links it,
// and the stage's update pass over it.
#include <memory>

#include "stage/actor.h"
#include "stage/player.h"
#include "stage/stage_tables.h"
#include "tests/game/pool_links.h"

struct ActorPool {
    Actor actors[kActorPoolSize];
    Player player;

    ActorPool() {
        LinkPool(actors, ActorTable);
        LinkPeers(actors);
        player.x = -1000.0;  // away from every dot unless a test moves it
        player.y = -1000.0;
    }
    ~ActorPool() {
        for (Actor*& entry : ActorTable) {
            entry = nullptr;
        }
    }

    // The actor part of the stage's update pass.
    void Pass() {
        for (Actor& a : actors) {
            if (a.active != 0) {
                a.CheckBounds();
                a.UpdateStageKind(player);
            }
        }
    }
    int ActiveCount() const {
        int n = 0;
        for (const Actor& a : actors) {
            n += a.active != 0 ? 1 : 0;
        }
        return n;
    }
    // Number of passes until actor slot goes inactive (limit if never).
    int UpdatesUntilGone(int slot, int limit) {
        for (int n = 1; n <= limit; ++n) {
            Pass();
            if (actors[slot].active == 0) {
                return n;
            }
        }
        return limit + 1;
    }
};

inline std::unique_ptr<ActorPool> MakeActorPool() { return std::make_unique<ActorPool>(); }
