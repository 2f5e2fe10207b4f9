// The spawners' first-free search with its per-pool hints: within a stage
// frame a hint may only skip slots that are taken, so every spawn still gets
// the first free slot, however the frame freed the ones below.
#include <cmath>
#include <cstring>

#include "common/numeric.h"
#include "stage/free_slots.h"
#include "tests/game/stage_fixture.h"

namespace {

struct Slot {
    std::uint8_t active = 0;
};

// Eight records, all taken, and the table a spawner reaches them through.
struct SlotTable {
    Slot slots[8];
    Slot* table[8];
    SlotTable() {
        for (int i = 0; i < 8; ++i) {
            table[i] = &slots[i];
            slots[i].active = 1;
        }
    }
};

// Without the frame the hint means nothing; within it the search starts at
// the hint, moves it to the slot it found and to the end of a full range.
TEST(FreeSlots, SearchStartsAtTheHintOnlyWithinAFrame) {
    SlotTable t;
    auto& [slots, table] = t;
    slots[2].active = 0;
    slots[6].active = 0;
    table[1] = nullptr;  // an empty entry counts as taken
    FreeSlotHint hint;
    hint.from = 5;
    EXPECT_EQ(FirstFreeSlot(table, hint, 8), 2);
    EXPECT_EQ(hint.from, 5);
    {
        const FrameSlotHints frame;
        FreeSlotHint inFrame;
        EXPECT_EQ(FirstFreeSlot(table, inFrame, 8), 2);
        EXPECT_EQ(inFrame.from, 2);
        slots[2].active = 1;
        EXPECT_EQ(FirstFreeSlot(table, inFrame, 6), -1);  // a shorter range is full
        EXPECT_EQ(inFrame.from, 6);
        EXPECT_EQ(FirstFreeSlot(table, inFrame, 8), 6);
        slots[6].active = 1;
        EXPECT_EQ(FirstFreeSlot(table, inFrame, 8), -1);
        EXPECT_EQ(inFrame.from, 8);
        EXPECT_EQ(FirstFreeSlot(table, inFrame, 4), -1);  // past a shorter range stays put
        EXPECT_EQ(inFrame.from, 8);

        slots[3].active = 0;
        NoteMaybeFreed(inFrame, 3, slots[3].active);
        slots[5].active = 0;
        NoteMaybeFreed(inFrame, 5, slots[5].active);
        EXPECT_EQ(inFrame.from, 3);
        EXPECT_EQ(FirstFreeSlot(table, inFrame, 8), 3);
        NoteMaybeFreed(inFrame, 0, slots[0].active);  // still taken: no change
        EXPECT_EQ(inFrame.from, 3);
    }
    EXPECT_FALSE(SlotHints.inFrame);
}

// The record being visited may free its own slot and spawn into its own
// pool in the same call, before the pass can report it.
TEST(FreeSlots, TheVisitedSlotIsFoundBeforeThePassReportsIt) {
    SlotTable t;
    auto& [slots, table] = t;
    const FrameSlotHints frame;
    FreeSlotHint hint;
    EXPECT_EQ(FirstFreeSlot(table, hint, 8), -1);
    {
        const SlotVisit visit(hint, 1, slots[1].active);
        EXPECT_EQ(hint.visiting, 1);
        EXPECT_EQ(FirstFreeSlot(table, hint, 8), -1);
        slots[1].active = 0;
        EXPECT_EQ(FirstFreeSlot(table, hint, 8), 1);
        EXPECT_EQ(FirstFreeSlot(table, hint, 1), -1);  // outside the range asked for
    }
    EXPECT_EQ(hint.visiting, -1);
    EXPECT_EQ(hint.from, 1);
    {
        const SlotVisit visit(hint, 2, slots[2].active);  // stays taken
    }
    EXPECT_EQ(hint.from, 1);
}

// Stage frames at 151 (no wave, event or music cue), a live craft that can
// be hit at (540, 500), and every slot of the pools the case fills taken.
class FrameHintTest : public StageTest {
protected:
    void SetUp() override {
        StageTest::SetUp();
        std::memset(InputFlags, 0, sizeof InputFlags);
        S().status.frameCount = 150;
        Player& p = S().player;
        p.active = 1;
        p.appearFrames = 10;
    }

    // Plain bullets in every slot, falling in the left of the field.
    void FillBullets() {
        for (int i = 0; i < kEnemyBulletPoolSize; ++i) {
            S().enemyBullets[i].InitKind1(250.0, 100.0 + i, kHalfPi, kHalfPi, 0.0, 0);
        }
    }
    void OnPlayer(EnemyBullet& b) {
        b.x = S().player.x;
        b.y = S().player.y;
    }
    // A kill at the start of the collision pass whose burst finds the
    // bullet pool full, so the bullet hint passes its end.
    void KillABurstingEnemy() {
        SpawnEnemy(400.0, 200.0, 13, 0, 0);
        S().enemies[0].hp = 1;
        SpawnPlayerShot(400.0, 200.0, 2, 0.0, 0.0);
    }
    static bool IsTrail(const EnemyBullet& b) { return b.active == 1 && b.kind == 1 && b.variant == 1; }
};

TEST_F(FrameHintTest, SlotsFreedByBothPassesGoToTheSpawnsAfterThem) {
    FillBullets();
    KillABurstingEnemy();
    OnPlayer(S().enemyBullets[7]);  // erased by the hit on the craft
    // Curving bullets that leave the field: each is freed by its bounds
    // check and still fires its trail.
    for (int slot : {200, 250, 260}) {
        S().enemyBullets[slot].InitKind4(199.0, 100.0, 0);
    }
    S().Step();
    EXPECT_EQ(S().enemies[0].active, 0);
    EXPECT_GT(S().player.invincibleFrames, 0);
    EXPECT_TRUE(IsTrail(S().enemyBullets[7]));
    EXPECT_TRUE(IsTrail(S().enemyBullets[200]));
    EXPECT_TRUE(IsTrail(S().enemyBullets[250]));
    EXPECT_EQ(S().enemyBullets[260].active, 0);
    EXPECT_EQ(S().enemyBullets[260].kind, 4);
}

TEST_F(FrameHintTest, ARecordThatFreesItselfBeforeSpawningGetsItsOwnSlot) {
    for (int i = 0; i < kActorReservedFirstSlot; ++i) {
        S().actors[i].active = 1;
        S().actors[i].kind = 0;  // inert
    }
    // A fading cut-in whose last update sends out its two bands.
    Actor& cutIn = S().actors[3];
    cutIn.InitCutIn(600.0, 1.0);
    cutIn.timer = 132;
    cutIn.alpha = 2;
    // The craft's hit sparks find slots 0 to 189 taken first.
    FillBullets();
    OnPlayer(S().enemyBullets[0]);
    S().Step();
    ASSERT_GT(S().player.invincibleFrames, 0);
    EXPECT_EQ(S().actors[3].kind, kActorCutInStreak);
    EXPECT_EQ(S().actors[3].active, 1);
    EXPECT_EQ(S().actors[190].kind, kActorCutInStreak);
    EXPECT_EQ(S().actors[191].active, 0);
}

// Between frames anything may free a slot; the next search starts at 0.
TEST_F(FrameHintTest, OutsideAFrameASlotFreedByHandIsFound) {
    FillBullets();
    OnPlayer(S().enemyBullets[300]);
    S().Step();  // the hit's sparks move the actor hint on
    S().enemyBullets[3].active = 0;
    S().actors[0].active = 0;
    SpawnEnemyBullet(300.0, 300.0, 5, 0.0, 0.0, 0.0, 0, &S().player);
    SpawnActor(300.0, 300.0, kActorExplosion, 0, 0);
    EXPECT_EQ(S().enemyBullets[3].kind, 5);
    EXPECT_EQ(S().actors[0].kind, kActorExplosion);
}

}  // namespace
