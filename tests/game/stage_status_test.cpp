/*
 * Steps a bare StageStatus with Update() and reads back its gauge, frame counter, rolling score
 * and end counters. The tests write score, flags and timeLeft between updates and the next
 * Update() acts on them, so the order of writes and updates is part of each scenario. The first
 * update differs from later ones: it loads the gauge for the chosen character and rolls the score
 * by less, which is why several tests spend one update before they measure.
 */
#include <gtest/gtest.h>

#include "common/globals.h"
#include "stage/stage_status.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct StartGauge {
    int character;
    double start;
};

class StartGaugeTest : public ::testing::TestWithParam<StartGauge> {};

TEST_P(StartGaugeTest, FirstUpdateSetsTheCharactersGaugeAndDrainsAtOnce) {
    SelectedCharacter = GetParam().character;
    StageStatus status;
    EXPECT_EQ(status.TimeLeft(), 300.0);
    status.Update();
    // Character 2 jumps here from the constructed 300 to 600 less one frame, so the load and the
    // first drain share one update.
    EXPECT_DOUBLE_EQ(status.TimeLeft(), GetParam().start - kFrame);
    EXPECT_EQ(status.Frame(), 1);
    // Later frames keep draining from there; the start value is never taken again.
    status.Update();
    EXPECT_DOUBLE_EQ(status.TimeLeft(), GetParam().start - 2 * kFrame);
    // The global outlives this test, and others below build a StageStatus without choosing a
    // character.
    SelectedCharacter = 1;
}

INSTANTIATE_TEST_SUITE_P(Characters, StartGaugeTest,
                         ::testing::Values(StartGauge{1, 300.0}, StartGauge{2, 600.0}, StartGauge{3, 200.0},
                                           StartGauge{0, 300.0}, StartGauge{4, 300.0}));

TEST(StageStatus, ConstructedValues) {
    StageStatus status;
    EXPECT_EQ(status.StageNumber(), 1);
    EXPECT_EQ(status.Frame(), 0);
    EXPECT_EQ(status.score, 0);
    EXPECT_EQ(status.displayedScore, 0);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(status.flags[i], 0);
        EXPECT_EQ(status.counters[i], 0);
    }
}

TEST(StageStatus, ScoreRollsUpBy110Then10Then1AndStopsAtTheScore) {
    SelectedCharacter = 1;
    StageStatus status;
    // Uses up the first update while the score is still 0, so the full step of 110 applies from
    // the next one.
    status.Update();
    status.score = 5000;
    status.Update();
    EXPECT_EQ(status.displayedScore, 110);
    status.Update();
    EXPECT_EQ(status.displayedScore, 220);
    int frames = 2;
    int previous = status.displayedScore;
    while (status.displayedScore < status.score && frames < 1000) {
        status.Update();
        const int step = status.displayedScore - previous;
        // The step depends on the distance left: 3960 still takes 110 to 4070, then tens run from
        // 4070 to 4900, and the last 100 points go by ones.
        if (previous + 1000 < 5000) {
            EXPECT_EQ(step, 110);
        } else if (previous + 100 < 5000) {
            EXPECT_EQ(step, 10);
        } else {
            EXPECT_EQ(step, 1);
        }
        previous = status.displayedScore;
        ++frames;
    }
    EXPECT_EQ(status.displayedScore, 5000);
    status.Update();
    EXPECT_EQ(status.displayedScore, 5000);
    EXPECT_EQ(LastScore, 5000);
}

TEST(StageStatus, FirstFrameSkipsTheHundredStep) {
    StageStatus status;
    status.score = 5000;
    status.Update();
    EXPECT_EQ(status.displayedScore, 10);
}

TEST(StageStatus, PauseHoldsTheFrameButNotTheGauge) {
    StageStatus status;
    status.Update();
    status.Update();
    const double before = status.TimeLeft();
    status.flags[kFlagPaused] = 1;
    for (int i = 0; i < 5; ++i) {
        status.Update();
    }
    EXPECT_EQ(status.Frame(), 2);
    EXPECT_DOUBLE_EQ(status.TimeLeft(), before - 5 * kFrame);
    status.flags[kFlagPaused] = 0;
    status.Update();
    EXPECT_EQ(status.Frame(), 3);
}

TEST(StageStatus, FrozenGaugeHoldsTheWholeSecondsOfTheLastFreeUpdate) {
    StageStatus status;
    status.Update();
    // The extra frame is drained by the next update, which leaves 25.9 and stores its whole part,
    // 25.
    status.timeLeft = 25.9 + kFrame;
    status.Update();
    EXPECT_EQ(status.counters[kCounterFrozenSeconds], 25);
    status.flags[kFlagGaugeFrozen] = 1;
    for (int i = 0; i < 300; ++i) {
        status.Update();
        EXPECT_EQ(status.TimeLeft(), 25.0);
    }
    // A hit later in the frame lasts until the next update puts it back.
    status.timeLeft -= 30.0;
    EXPECT_LT(status.TimeLeft(), 0.0);
    status.Update();
    EXPECT_EQ(status.TimeLeft(), 25.0);
}

TEST(StageStatus, EndCountersRunWhileTheirFlagIsSet) {
    StageStatus status;
    status.Update();
    EXPECT_EQ(status.counters[kCounterGameOverFrames], 0);
    status.flags[kFlagGameOver] = 1;
    status.Update();
    status.Update();
    status.flags[kFlagCleared] = 1;
    status.Update();
    // Two updates with the first flag alone and one with both flags give 3 and 1.
    EXPECT_EQ(status.counters[kCounterGameOverFrames], 3);
    EXPECT_EQ(status.counters[kCounterClearFrames], 1);
    EXPECT_EQ(status.counters[2], 0);
}

}  // namespace
