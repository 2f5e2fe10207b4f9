/*
 * Checks how items spawn, sink, animate, leave the screen and are collected, on a pool that is
 * rebuilt for each test. The fixture clears the global sound flags, then builds a pool whose
 * constructor points the global item table at its own items. Spawning goes through that table, and
 * the tests read the result straight from the pool. A visit checks the bounds before it moves the
 * item, so an item that has left the screen is cleared one visit after the move that took it out.
 */
#include "stage/item.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/globals.h"
#include "platform/record/record.h"
#include "stage/player.h"

namespace {

// The item pool wired into ItemTable as the stage constructor wires it.
struct Pools {
    Item items[kItemPoolSize];
    Player player;

    // The table keeps raw pointers into this object, so it has to be filled again for each new
    // pool, and its entries are good only while that pool lives.
    Pools() {
        for (int i = 0; i < kItemPoolSize; ++i) {
            items[i].slot = i;
            items[i].active = 0;
            ItemTable[i] = &items[i];
        }
    }
};

class ItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        Record::Reset();
        // The flags are global and outlive a test. A flag left over from an earlier one would let
        // the sound check in the collect test pass without a call.
        std::memset(SoundRequest, 0, sizeof SoundRequest);
        pools = std::make_unique<Pools>();
    }

    Item& I(int i) { return pools->items[i]; }

    // One visit of the update pass to a slot.
    void Pass(Item& it) {
        it.CheckBounds();
        it.Update(pools->player);
    }

    int ActiveItems() const {
        int n = 0;
        for (const Item& it : pools->items) {
            // Adds the flag itself, so the count is right only while active holds 0 or 1.
            n += it.active;
        }
        return n;
    }

    std::unique_ptr<Pools> pools;
};

TEST_F(ItemTest, EachKindStartsWithItsPicture) {
    struct Case {
        std::int32_t kind, drawSize, srcX, srcY;
    };
    const Case cases[] = {{1, 32, 0, 96}, {2, 32, 0, 64}, {3, 16, 0, 64}, {4, 32, 0, 0}, {5, 32, 0, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Item& it = I(0);
        // Freeing slot 0 makes each round spawn into it again. The 5s written below are stale
        // values that SpawnItem has to overwrite, so a field it forgot would show.
        it.active = 0;
        it.timer = 5;
        it.spin = 5;
        it.alpha = 5;
        it.vx = 5.0;
        it.ax = 5.0;
        it.ay = 5.0;
        SpawnItem(450.5, 120.25, c.kind);
        ASSERT_EQ(it.active, 1);
        EXPECT_EQ(it.kind, c.kind);
        EXPECT_EQ(it.x, 450.5);
        EXPECT_EQ(it.y, 120.25);
        EXPECT_EQ(it.timer, 0);
        EXPECT_EQ(it.vx, 0.0);
        EXPECT_EQ(it.vy, 2.0);
        EXPECT_EQ(it.ax, 0.0);
        EXPECT_EQ(it.ay, 0.0);
        EXPECT_EQ(it.hitW, 32);  // kind 3 too, though drawn at half size
        EXPECT_EQ(it.hitH, 32);
        EXPECT_EQ(it.srcW, 32);
        EXPECT_EQ(it.srcH, 32);
        EXPECT_EQ(it.spin, 0);
        EXPECT_EQ(it.alpha, 255);
        EXPECT_EQ(it.drawW, c.drawSize);
        EXPECT_EQ(it.drawH, c.drawSize);
        EXPECT_EQ(it.srcX, c.srcX);
        EXPECT_EQ(it.srcY, c.srcY);
    }
}

TEST_F(ItemTest, SpawnTakesTheFirstFreeSlot) {
    SpawnItem(400.0, 100.0, 1);
    SpawnItem(400.0, 100.0, 2);
    // Slot 1 is still in use, so the third spawn has to go back to slot 0 and not on to slot 2.
    // The count stays at 2.
    I(0).active = 0;
    SpawnItem(410.0, 100.0, 3);
    EXPECT_EQ(I(0).kind, 3);
    EXPECT_EQ(I(1).kind, 2);
    EXPECT_EQ(ActiveItems(), 2);
}

TEST_F(ItemTest, FullPoolAndUnknownKindsLeaveThePoolUnchanged) {
    for (std::int32_t kind : {0, 6, -3}) {
        SpawnItem(400.0, 100.0, kind);
    }
    EXPECT_EQ(ActiveItems(), 0);
    for (int i = 0; i < kItemPoolSize; ++i) {
        SpawnItem(400.0, 100.0 + i, 1 + i % 5);
    }
    ASSERT_EQ(ActiveItems(), kItemPoolSize);
    auto before = std::make_unique<Item[]>(kItemPoolSize);
    // A byte copy takes any padding along with the fields, so the memcmp below can demand that no
    // byte of the pool changed.
    std::memcpy(before.get(), pools->items, sizeof pools->items);
    SpawnItem(500.0, 200.0, 2);
    EXPECT_EQ(std::memcmp(before.get(), pools->items, sizeof pools->items), 0);
}

TEST_F(ItemTest, SinksTwoAFrameAndLeavesBelow700) {
    SpawnItem(400.0, 500.0, 2);
    Item& it = I(0);
    // Visit 101 checks y at 500 + 2 * 100 = 700, which is still inside, and then moves the item to
    // 702. Only the next check clears it.
    for (int n = 1; n <= 101; ++n) {
        Pass(it);
        ASSERT_EQ(it.active, 1) << "update " << n;
    }
    EXPECT_EQ(it.y, 702.0);
    EXPECT_EQ(it.x, 400.0);
    it.CheckBounds();
    EXPECT_EQ(it.active, 0);
}

TEST_F(ItemTest, BoundsKeepTheirEdges) {
    struct Case {
        double x, y;
        bool staysIn;
    };
    // The limits themselves count as inside: x from 0 to 800 and y from -100 to 700.
    const Case cases[] = {
        {0.0, 300.0, true},    {-0.01, 300.0, false}, {800.0, 300.0, true},  {800.01, 300.0, false},
        {400.0, -100.0, true}, {400.0, -100.01, false}, {400.0, 700.0, true}, {400.0, 700.01, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        // A case that leaves the box clears the flag, so it is set again for each case.
        I(0).active = 1;
        I(0).x = c.x;
        I(0).y = c.y;
        I(0).CheckBounds();
        EXPECT_EQ(I(0).active, c.staysIn ? 1 : 0);
    }
}

// srcX after the update with each timer, from a fresh item of the kind.
std::int32_t CellAfter(std::int32_t kind, int timer) {
    // The + 1 is there because the cell already advances in the update with timer 0. Kind 1 at
    // timer 40 gives (2 + 1) % 3 * 32 = 0, and kind 5 at timer 3 gives (1 + 1) % 12 * 32 = 64.
    switch (kind) {
    case 1:
        return (timer / 20 + 1) % 3 * 32;
    case 2:
    case 3:
        return (timer / 20 + 1) % 5 * 32;
    case 5:
        return (timer / 2 + 1) % 12 * 32;
    default:
        return 0;
    }
}

TEST_F(ItemTest, CellCoursesAndSpinsByKind) {
    const std::int32_t spinStep[] = {0, 500, 500, 1000, 1000, 500};
    for (std::int32_t kind = 1; kind <= 5; ++kind) {
        SCOPED_TRACE(kind);
        I(0).active = 0;
        SpawnItem(400.0, -100.0, kind);
        const std::int32_t row = I(0).srcY;
        for (int t = 0; t < 400; ++t) {
            // Update is called without the bounds check, so nothing but Update itself acts on the
            // item during the 400 steps.
            I(0).Update(pools->player);
            ASSERT_EQ(I(0).srcX, CellAfter(kind, t)) << "timer " << t;
        }
        EXPECT_EQ(I(0).spin, 400 * spinStep[kind]);
        EXPECT_EQ(I(0).srcY, row);
    }
}

TEST_F(ItemTest, KindOneShowsEachCellFor20Frames) {
    SpawnItem(400.0, 100.0, 1);
    const std::int32_t course[] = {32, 64, 0, 32};
    for (std::int32_t cell : course) {
        for (int n = 0; n < 20; ++n) {
            Pass(I(0));
            // Update has already advanced the timer, so the value it worked with is one less.
            ASSERT_EQ(I(0).srcX, cell) << "timer " << I(0).timer - 1;
        }
    }
}

TEST_F(ItemTest, KindFiveCyclesTwelveCellsOnEvenTimers) {
    SpawnItem(400.0, 100.0, 5);
    std::int32_t previous = I(0).srcX;
    std::int32_t seen[12] = {};
    for (int t = 0; t < 24; ++t) {
        Pass(I(0));
        if (t % 2 == 1) {
            EXPECT_EQ(I(0).srcX, previous);
        }
        previous = I(0).srcX;
        ASSERT_EQ(previous % 32, 0);
        // Together with the check above, this keeps previous / 32 a valid index into the twelve
        // counters, as 384 is 12 * 32.
        ASSERT_LT(previous, 384);
        seen[previous / 32] += 1;
    }
    for (int cell = 0; cell < 12; ++cell) {
        EXPECT_EQ(seen[cell], 2) << "cell at " << cell * 32;
    }
}

TEST_F(ItemTest, CollectPlaysThePickUpSoundAndEndsTheItem) {
    SpawnItem(400.0, 100.0, 4);
    I(0).Collect();
    EXPECT_EQ(I(0).active, 0);
    EXPECT_EQ(SoundRequest[13], 1);
    EXPECT_EQ(ActiveItems(), 0);
}

TEST_F(ItemTest, UnknownKindDoesNotMove) {
    I(0).active = 1;
    I(0).kind = 9;
    I(0).y = 100.0;
    // With a speed set, an unchanged y shows that Update skipped the movement and did not merely
    // add zero.
    I(0).vy = 2.0;
    I(0).Update(pools->player);
    EXPECT_EQ(I(0).y, 100.0);
    EXPECT_EQ(I(0).timer, 0);
}

}  // namespace
