#include "stage/item.h"

#include "common/globals.h"
#include "stage/free_slots.h"
#include "stage/motion.h"

namespace {

// Each kind's picture and how it cycles through its cells.
struct ItemStats {
    std::int32_t drawSize;
    std::int32_t srcX;
    std::int32_t srcY;
    std::int32_t cellPeriod;  // frames per cell; 0 keeps one cell
    std::int32_t cellEnd;     // srcX wraps to 0 when it gets here
    std::int32_t spinStep;
};

// Indexed by kind; row 0 is never used. Kind 3 is kind 2's picture at half
// size.
constexpr ItemStats kItemStats[6] = {
    {0, 0, 0, 0, 0, 0},
    {32, 0, 96, 20, 96, 500},
    {32, 0, 64, 20, 160, 500},
    {16, 0, 64, 20, 160, 1000},
    {32, 0, 0, 0, 0, 1000},
    {32, 0, 32, 2, 384, 500},
};

constexpr std::int32_t kPickUpSound = 13;

}  // namespace

void SpawnItem(double x, double y, std::int32_t kind) {
    const int slot = FirstFreeSlot(ItemTable, SlotHints.items, kItemPoolSize);
    if (slot >= 0 && kind >= 1 && kind <= 5) {
        Item& it = *ItemTable[slot];
        const ItemStats& st = kItemStats[kind];
        it.x = x;
        it.y = y;
        it.active = 1;
        it.kind = kind;
        it.timer = 0;
        it.vx = 0.0;
        it.vy = 2.0;
        it.ax = 0.0;
        it.ay = 0.0;
        it.hitW = 32;
        it.hitH = 32;
        it.srcW = 32;
        it.srcH = 32;
        it.spin = 0;
        it.alpha = 255;
        it.drawW = st.drawSize;
        it.drawH = st.drawSize;
        it.srcX = st.srcX;
        it.srcY = st.srcY;
    }
}

void Item::Update(const Player&) {
    if (kind < 1 || kind > 5) {
        return;
    }
    const ItemStats& st = kItemStats[kind];
    if (st.cellPeriod != 0 && timer % st.cellPeriod == 0) {
        srcX += 32;
        if (srcX >= st.cellEnd) {
            srcX = 0;
        }
    }
    ApplyMotion(*this);
    timer += 1;
    spin += st.spinStep;
}

void Item::CheckBounds() {
    if (x < 0.0 || x > 800.0 || y < -100.0 || y > 700.0) {
        active = 0;
    }
}

void Item::Collect() {
    SoundRequest[kPickUpSound] = 1;
    active = 0;
}
