#pragma once
// Where the spawners find the first free slot of a pool. In a busy frame
// most spawns meet a full pool or a long run of taken slots, so reading
// every slot from 0 for each of them is most of their cost. While a stage
// frame runs, the stage's two passes are the only code that frees slots,
// and they report every slot they may have freed; each pool then keeps a
// hint below which every slot is taken, and a spawn starts its search there.
// Outside a frame (screens, tests, anything that writes `active` itself)
// every search starts at slot 0. Either way the slot handed out is the
// first free one, as a search from 0 would find it.
#include <cstdint>

#include "stage/stage_tables.h"

struct FreeSlotHint {
    // Every slot below `from` is taken, except perhaps `visiting`: the slot
    // whose own calls are running, which may free it and then spawn into
    // their own pool before the pass can report it.
    int from = 0;
    int visiting = -1;
};

struct FreeSlotHints {
    bool inFrame = false;
    FreeSlotHint enemies;
    FreeSlotHint enemyBullets;
    FreeSlotHint playerShots;
    FreeSlotHint guards;
    FreeSlotHint actors;
    FreeSlotHint items;
};
extern FreeSlotHints SlotHints;

// The hints for the length of one stage frame: on, and every pool's hint at
// slot 0, from construction to destruction.
class FrameSlotHints {
public:
    FrameSlotHints();
    ~FrameSlotHints();
    FrameSlotHints(const FrameSlotHints&) = delete;
    FrameSlotHints& operator=(const FrameSlotHints&) = delete;
};

// The first slot below end whose record is free (null entries count as
// taken), or -1 when there is none.
template <typename Record, int N>
int FirstFreeSlot(Record* const (&table)[N], FreeSlotHint& hint, int end) {
    if (!SlotHints.inFrame) {
        for (int i = 0; i < end; ++i) {
            if (table[i] != nullptr && table[i]->active == 0) {
                return i;
            }
        }
        return -1;
    }
    const int v = hint.visiting;
    if (v >= 0 && v < hint.from && v < end && table[v] != nullptr && table[v]->active == 0) {
        return v;
    }
    for (int i = hint.from; i < end; ++i) {
        if (table[i] != nullptr && table[i]->active == 0) {
            hint.from = i;
            return i;
        }
    }
    if (hint.from < end) {
        hint.from = end;
    }
    return -1;
}

// A slot whose record the pass may just have freed.
inline void NoteMaybeFreed(FreeSlotHint& hint, int slot, std::uint8_t active) {
    if (active == 0 && slot < hint.from) {
        hint.from = slot;
    }
}

// One record's calls in a pass: while they run its slot is the visiting
// one, and once they are over the pass reports it if it ended up free.
class SlotVisit {
public:
    SlotVisit(FreeSlotHint& hint, int slot, const std::uint8_t& active) : hint_(hint), slot_(slot), active_(active) {
        hint_.visiting = slot;
    }
    ~SlotVisit() {
        hint_.visiting = -1;
        NoteMaybeFreed(hint_, slot_, active_);
    }
    SlotVisit(const SlotVisit&) = delete;
    SlotVisit& operator=(const SlotVisit&) = delete;

private:
    FreeSlotHint& hint_;
    int slot_;
    const std::uint8_t& active_;
};
