/*
 * Exercises the stage's timed events and the actors they create, without a whole stage around
 * them. Each test starts from a fixed random seed and a fresh pool, then either runs the timeline
 * for a chosen frame and stage number or calls SpawnActor directly, and reads the records back by
 * slot. SpawnActor takes no pool, yet its records turn up in the fixture's, so the pool has to be
 * made before a spawn. Records age through the pool's passes, not through the timeline.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "stage/timelines.h"
#include "tests/game/actor_pool.h"

namespace {

class EventTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::srand(4242);
        pool = MakeActorPool();
    }
    Actor& A(int slot) { return pool->actors[slot]; }
    // Kinds come out in slot order, which on a fresh pool is also spawn order, because a spawn
    // takes the lowest free slot.
    std::vector<int> ActiveKinds() const {
        std::vector<int> kinds;
        for (const Actor& a : pool->actors) {
            if (a.active != 0) {
                kinds.push_back(a.kind);
            }
        }
        return kinds;
    }
    int CountOf(int kind) const {
        int n = 0;
        for (const Actor& a : pool->actors) {
            n += (a.active != 0 && a.kind == kind) ? 1 : 0;
        }
        return n;
    }
    std::unique_ptr<ActorPool> pool;
    EventTimeline timeline;
};

TEST_F(EventTest, FirstFrameSpawnsTheFadeIn) {
    timeline.Run(1, 1);
    ASSERT_EQ(ActiveKinds(), std::vector<int>{kActorStageFade});
    EXPECT_EQ(A(0).x, 400.0);
    EXPECT_EQ(A(0).y, 300.0);
}

TEST_F(EventTest, FrameSixtySpawnsTitleAndBothStreaksInOrder) {
    std::srand(7);
    // Replays the two draws the frame will make: the first is the x of slot 3, the second that of
    // slot 4, each from 300 to 799. Seeding with 7 again rewinds the sequence before Run.
    const int r1 = std::rand() % 500 + 300;
    const int r2 = std::rand() % 500 + 300;
    std::srand(7);
    timeline.Run(60, 1);
    EXPECT_EQ(ActiveKinds(), (std::vector<int>{1011, 1012, 1013, 1021, 1022}));
    EXPECT_EQ(A(0).x, 420.0);
    EXPECT_EQ(A(0).y, 160.0);
    EXPECT_EQ(A(1).x, 540.0);
    EXPECT_EQ(A(1).y, 220.0);
    EXPECT_EQ(A(2).y, 270.0);
    EXPECT_EQ(A(3).x, r1);
    EXPECT_EQ(A(3).y, -100.0);
    EXPECT_EQ(A(4).x, r2);
}

TEST_F(EventTest, TwoRandomDrawsEveryFrameWhateverItSpawns) {
    for (int frame : {2, 10, 59, 3601, 7201, 120}) {
        std::srand(frame);
        std::rand();
        std::rand();
        // Run must use up exactly two numbers for the next draw to equal this one; one more or one
        // less would shift the sequence.
        const int third = std::rand();
        std::srand(frame);
        timeline.Run(frame, 1);
        EXPECT_EQ(std::rand(), third) << frame;
    }
    // Other stage numbers run nothing and draw nothing.
    std::srand(5);
    const int first = std::rand();
    std::srand(5);
    timeline.Run(60, 2);
    timeline.Run(60, 0);
    EXPECT_EQ(std::rand(), first);
    EXPECT_EQ(CountOf(1011), 0);
}

TEST_F(EventTest, HeldBossFramesSpawnNothing) {
    for (int i = 0; i < 100; ++i) {
        timeline.Run(3601, 1);
        timeline.Run(7201, 1);
    }
    EXPECT_EQ(pool->ActiveCount(), 0);
}

TEST_F(EventTest, StreakScheduleOverAMinute) {
    for (int frame = 1; frame <= 120; ++frame) {
        timeline.Run(frame, 1);
    }
    // No pass runs between the frames, so nothing leaves and these are totals: 12 in 120 frames
    // fits one per 10, and 2 fits one per 60.
    EXPECT_EQ(CountOf(kActorFallingStreak), 12);
    EXPECT_EQ(CountOf(kActorBlankStreak), 2);
}

TEST_F(EventTest, TitlePartFadesInHoldsAndFadesOut) {
    SpawnActor(420.0, 160.0, kActorTitlePart1, 0, 0);
    struct Expect {
        int updates;
        int alpha;
    };
    // Alpha gains 6 per update up to 31 * 6 = 186, holds through update 120, then loses 3 per
    // update: 186 - 60 * 3 = 6 at update 180. The counts are running totals, as done carries over
    // from row to row.
    const Expect expects[] = {{1, 6}, {31, 186}, {120, 186}, {121, 183}, {180, 6}};
    int done = 0;
    for (const Expect& e : expects) {
        while (done < e.updates) {
            pool->Pass();
            ++done;
        }
        EXPECT_EQ(A(0).alpha, e.alpha) << e.updates;
        EXPECT_EQ(A(0).active, 1);
    }
    pool->Pass();
    EXPECT_EQ(A(0).active, 0);
}

TEST_F(EventTest, EventInitialisersKeepVariantAndParent) {
    // Marker values in the free slot show which fields a spawn leaves alone; srcH and drawW below
    // show that the initialiser did run.
    A(0).variant = 77;
    A(0).parent = 88;
    SpawnActor(420.0, 160.0, kActorTitlePart3, 0, 0);
    EXPECT_EQ(A(0).variant, 77);
    EXPECT_EQ(A(0).parent, 88);
    EXPECT_EQ(A(0).srcH, 60);
    EXPECT_EQ(A(0).drawW, 450);
}

TEST_F(EventTest, FallingStreaksLeaveAfterTheirLastUpdate) {
    SpawnActor(500.0, -100.0, kActorFallingStreak, 0, 0);
    SpawnActor(500.0, -100.0, kActorBlankStreak, 0, 0);
    EXPECT_EQ(A(0).spin, 32768.0);
    EXPECT_EQ(A(0).alpha, 100);
    EXPECT_EQ(pool->UpdatesUntilGone(1, 1000), 202);
    // The 202 passes that used up slot 1 aged slot 0 as well, so 65 more bring it to 267 updates,
    // its last active one.
    for (int n = 202; n < 267; ++n) {
        pool->Pass();
    }
    EXPECT_GT(A(0).y, 700.0);
    EXPECT_EQ(A(0).active, 1);
    pool->Pass();
    EXPECT_EQ(A(0).active, 0);
}

TEST_F(EventTest, CutInOfCharacterTwoWithItsCaptionAndTenStreaks) {
    // For a cut-in the y argument selects the character and is not a position: 2.0 ends up in
    // variant, while y becomes 300.
    SpawnActor(600.0, 2.0, kActorCutIn, 0, 0);
    const Actor& cut = A(0);
    EXPECT_EQ(cut.x, 600.0);
    EXPECT_EQ(cut.y, 300.0);
    EXPECT_EQ(cut.variant, 2);
    EXPECT_EQ(cut.parent, 2);
    EXPECT_EQ(cut.drawW, 384);
    EXPECT_EQ(cut.drawH, 512);
    EXPECT_EQ(cut.srcY, 384);
    EXPECT_EQ(cut.alpha, 150);
    pool->Pass();
    // caption first, then streaks 2, -2, 3, -3, then 1, -1.
    EXPECT_EQ(ActiveKinds(), (std::vector<int>{1031, 1033, 1032, 1032, 1032, 1032, 1032, 1032}));
    const Actor& caption = A(1);
    EXPECT_EQ(caption.srcY, 192);
    EXPECT_EQ(caption.variant, 2);
    EXPECT_EQ(caption.x, 600.0);
    EXPECT_EQ(caption.y, 199.0);  // spawned later in the pass: already updated
    // Values at spawn. The streaks sit in slots after the cut-in and get their first update in the
    // same pass, so the checks add one step of velocity: 400 + 6 = 406.
    struct Band {
        double x, y, vx, vy, spin;
    };
    const Band bands[] = {{0, 500, 6, 0, 1.5707963267948966},     {700, 0, 0, 6, 16384},
                          {400, 500, 6, 0, 1.5707963267948966},   {700, 400, 0, 6, 16384},
                          {-399, 500, 6, 0, 1.5707963267948966},  {700, -399, 0, 6, 16384}};
    for (int i = 0; i < 6; ++i) {
        const Actor& s = A(2 + i);
        SCOPED_TRACE(i);
        EXPECT_EQ(s.parent, 0);
        EXPECT_EQ(s.x, bands[i].x + bands[i].vx);
        EXPECT_EQ(s.y, bands[i].y + bands[i].vy);
        EXPECT_EQ(s.spin, bands[i].spin);
        EXPECT_EQ(s.alpha, 150);  // follows its cut-in
        EXPECT_EQ(s.drawW, 400);
        EXPECT_EQ(s.srcW, 800);
    }
    // Six came with the first pass. A timer of 1 marks a streak's first update, so each later one
    // is counted once.
    int streaksSpawned = 6;
    for (int t = 1; t < 170; ++t) {
        pool->Pass();
        for (const Actor& a : pool->actors) {
            streaksSpawned += (a.active != 0 && a.kind == kActorCutInStreak && a.timer == 1) ? 1 : 0;
        }
        // t = 119 is the 120th update. The 50 passes left take off 3 each, which brings 150 to 0.
        if (t < 120) {
            EXPECT_EQ(cut.alpha, 150);
        }
    }
    EXPECT_EQ(streaksSpawned, 10);
    EXPECT_EQ(cut.active, 0);
    EXPECT_EQ(cut.alpha, 0);
    // The streaks follow the cut-in's alpha and are gone before it.
    EXPECT_EQ(CountOf(kActorCutInStreak), 0);
}

TEST_F(EventTest, BossCutInAndCaption) {
    SpawnActor(600.0, 5.0, kActorCutIn, 0, 33);
    const Actor& cut = A(0);
    EXPECT_EQ(cut.x, 300.0);
    EXPECT_EQ(cut.y, 400.0);
    EXPECT_EQ(cut.vy, -0.5);
    EXPECT_EQ(cut.drawH, 384);
    EXPECT_EQ(cut.srcW, 96);
    EXPECT_EQ(cut.srcY, 0);
    pool->Pass();
    const Actor& caption = A(1);
    EXPECT_EQ(caption.kind, kActorCaption);
    EXPECT_EQ(caption.srcY, 384);
    EXPECT_EQ(caption.y, 401.0);
    // The numbers fit 120 updates of one pixel, from 400 to 520, and then a first sideways step of
    // 6 on the 121st.
    for (int t = 1; t < 121; ++t) {
        pool->Pass();
    }
    EXPECT_EQ(caption.y, 520.0);
    EXPECT_EQ(caption.x, 606.0);
    EXPECT_EQ(caption.alpha, 255);
}

TEST_F(EventTest, StreakInALowerSlotSeesLastFramesAlpha) {
    A(0).active = 1;  // keep slot 0 busy for the cut-in
    SpawnActor(600.0, 1.0, kActorCutIn, 0, 0);
    A(0).active = 0;
    // Cut-in in slot 1; a streak put into slot 0 is updated before it.
    SpawnActor(1.0, 1.0, kActorCutInStreak, 0, 1);
    SpawnActor(1.0, 1.0, kActorCutInStreak, 0, 1);
    ASSERT_EQ(A(0).kind, kActorCutInStreak);
    ASSERT_EQ(A(2).kind, kActorCutInStreak);
    // Past the hold, so the next update takes 3 off. Slot 0 runs before the cut-in and copies 100;
    // slot 2 runs after it and copies 97.
    A(1).timer = 130;
    A(1).alpha = 100;
    pool->Pass();
    EXPECT_EQ(A(1).alpha, 97);
    EXPECT_EQ(A(0).alpha, 100);
    EXPECT_EQ(A(2).alpha, 97);
}

TEST_F(EventTest, NearlyFullPoolGivesTheCutInOnlyItsCaption) {
    // Leaves just slots 0 and 200 free. The cut-in takes the first and its caption the second, so
    // the streaks find no room and the pool stays full.
    for (int i = 1; i < kActorPoolSize - 1; ++i) {
        A(i).active = 1;
        A(i).kind = 0;
    }
    SpawnActor(600.0, 3.0, kActorCutIn, 0, 0);
    ASSERT_EQ(A(0).kind, kActorCutIn);
    pool->Pass();
    EXPECT_EQ(A(200).kind, kActorCaption);
    EXPECT_EQ(A(200).srcY, 256);
    EXPECT_EQ(pool->ActiveCount(), kActorPoolSize);
}

}  // namespace
