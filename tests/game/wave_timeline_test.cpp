// The enemy wave timeline: which enemies enter at which stage frame, and
// the two boss holds of the frame counter.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "enemy_pools.h"
#include "stage/timelines.h"
#include "stage_fixture.h"

namespace {

struct Seen {
    double x;
    double y;
    std::int32_t kind;
    std::int32_t arg;
    std::int32_t parent;
};

}  // namespace

class WaveTimelineTest : public EnemyTest {
protected:
    // Runs the script over every frame number once, as an unheld counter
    // would, and collects each frame's spawns in slot order (the pool is
    // emptied after every frame so it never fills).
    std::map<int, std::vector<Seen>> Play(std::int32_t stage, int lastFrame) {
        std::map<int, std::vector<Seen>> rows;
        EnemyTimeline timeline;
        for (int f = 0; f <= lastFrame; ++f) {
            pools->status.frameCount = f;
            timeline.Run(f, stage);
            for (Enemy& e : pools->enemies) {
                if (e.active != 0) {
                    rows[f].push_back({e.x, e.y, e.kind, e.spawnArg, e.parent});
                    e.active = 0;
                }
            }
            TakeBullets();
            TakeActors(0);
        }
        return rows;
    }
};

// Compact rows: kind and x of each spawn, "m" for the mirroring argument −1.
std::string Describe(const std::vector<Seen>& row) {
    std::string out;
    for (const Seen& s : row) {
        if (!out.empty()) {
            out += ' ';
        }
        out += std::to_string(s.kind) + "@" + std::to_string(static_cast<int>(s.x));
        if (s.arg == -1) {
            out += "m";
        }
    }
    return out;
}

TEST_F(WaveTimelineTest, StageOneRowsComeAtTheirFramesInOrder) {
    const std::map<int, std::string> expected = {
        {240, "7@540"},
        {300, "3@440 3@640m"},
        {540, "7@540"},
        {600, "9@540"},
        {660, "1@440 1@640"},
        {900, "2@440 3@640"},
        {1020, "9@440 9@640"},
        {1080, "3@440 2@540 3@640m"},
        {1260, "5@440 5@640m"},
        {1440, "7@440 7@640"},
        {1560, "1@440 7@540 1@640"},
        {1860, "8@440 9@540 8@640"},
        {1980, "7@540m"},
        {2340, "3@440 3@640m"},
        {2460, "7@540"},
        {2760, "3@440 1@540 3@640m"},
        {3060, "4@440 4@600"},
        {3240, "4@500"},
        {3600, "101@480"},
        {4260, "13@400 13@600"},
        {4500, "2@440 2@640m"},
        {4620, "9@440 9@640"},
        {4680, "6@440 14@540 6@640"},
        {4860, "13@440 13@640m"},
        {5040, "8@440 8@640"},
        {5160, "1@440 7@540 1@640"},
        {5460, "8@440 9@540 8@640"},
        {5580, "13@540m"},
        {5940, "5@440 5@640m"},
        {6060, "6@440 6@640m"},
        {6360, "3@440 13@540 3@640m"},
        {6660, "1@440 1@640"},
        {7200, "102@440"},
    };
    const std::map<int, std::vector<Seen>> rows = Play(1, 8000);
    std::map<int, std::string> described;
    for (const auto& [frame, row] : rows) {
        described[frame] = Describe(row);
        for (const Seen& s : row) {
            if (s.kind == 101) {
                EXPECT_EQ(s.y, 100.0);
                EXPECT_EQ(s.parent, -1);
            } else {
                EXPECT_EQ(s.y, -100.0) << frame;
                EXPECT_EQ(s.parent, 0) << frame;
            }
        }
    }
    EXPECT_EQ(described, expected);
}

TEST_F(WaveTimelineTest, BossRowsHoldTheCounterOnePastTheirFrame) {
    EnemyTimeline timeline;
    for (int bossFrame : {3600, 7200}) {
        SetUp();
        pools->status.frameCount = bossFrame;
        timeline.Run(bossFrame, 1);
        EXPECT_EQ(pools->status.flags[kFlagPaused], 1);
        EXPECT_EQ(pools->status.frameCount, bossFrame + 1);
        // The held number has no row.
        pools->enemies[0].active = 0;
        timeline.Run(bossFrame + 1, 1);
        for (const Enemy& e : pools->enemies) {
            EXPECT_EQ(e.active, 0);
        }
    }
    SetUp();
    pools->status.frameCount = 240;
    timeline.Run(240, 1);
    EXPECT_EQ(pools->status.flags[kFlagPaused], 0);
    EXPECT_EQ(pools->status.frameCount, 240);
}

TEST_F(WaveTimelineTest, RowsSpawnInListedOrderIntoIncreasingSlots) {
    EnemyTimeline timeline;
    pools->enemies[1].active = 1;
    pools->enemies[1].kind = 99;
    timeline.Run(1560, 1);
    EXPECT_EQ(pools->enemies[0].kind, 1);
    EXPECT_EQ(pools->enemies[0].x, 440.0);
    EXPECT_EQ(pools->enemies[2].kind, 7);
    EXPECT_EQ(pools->enemies[3].kind, 1);
    EXPECT_EQ(pools->enemies[3].x, 640.0);
}

TEST_F(WaveTimelineTest, StagesTwoToFiveShareTheSecondScriptWithoutHolds) {
    for (std::int32_t stage : {2, 5}) {
        SetUp();
        const std::map<int, std::vector<Seen>> rows = Play(stage, 4000);
        ASSERT_EQ(rows.size(), 20u) << stage;
        const std::vector<Seen>& first = rows.at(180);
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0].kind, 1);
        EXPECT_EQ(first[0].x, 500.0);
        EXPECT_EQ(first[0].y, 0.0);
        EXPECT_EQ(Describe(rows.at(1080)), "3@500 2@360 4@500");
        EXPECT_EQ(Describe(rows.at(3600)), "6@500 5@500");
        EXPECT_EQ(pools->status.flags[kFlagPaused], 0);
    }
    for (std::int32_t stage : {0, 6, -1}) {
        SetUp();
        EXPECT_TRUE(Play(stage, 4000).empty()) << stage;
    }
}

// The status update and the wave timeline as the stage's frame runs them:
// the counter shows 3601 for as long as the first boss lives, and the next
// row (4260) comes 659 counted frames after its death.
TEST_F(WaveTimelineTest, WavesResume659CountedFramesAfterTheFirstBossDies) {
    EnemyTimeline timeline;
    StageStatus& status = pools->status;
    status.frameCount = 3590;
    Enemy* boss = nullptr;
    for (int i = 0; i < 10; ++i) {
        status.Update();
        timeline.Run(status.Frame(), status.StageNumber());
    }
    for (Enemy& e : pools->enemies) {
        if (e.active != 0 && e.kind == 101) {
            boss = &e;
        }
    }
    ASSERT_NE(boss, nullptr);
    ASSERT_EQ(status.Frame(), 3601);
    for (int i = 0; i < 500; ++i) {
        status.Update();
        timeline.Run(status.Frame(), status.StageNumber());
        ASSERT_EQ(status.Frame(), 3601);
    }
    boss->TakeDamage(boss->hp);
    ASSERT_EQ(boss->active, 0);
    ASSERT_EQ(status.flags[kFlagPaused], 0);
    int counted = 0;
    bool waveCame = false;
    while (!waveCame && counted < 1000) {
        status.Update();
        timeline.Run(status.Frame(), status.StageNumber());
        ++counted;
        for (const Enemy& e : pools->enemies) {
            waveCame = waveCame || (e.active != 0 && e.kind == 13);
        }
    }
    EXPECT_EQ(counted, 659);
    EXPECT_EQ(status.Frame(), 4260);
}

// The whole stage on the record device up to the first boss, with a player
// that holds the shot key and sweeps slowly across the bottom of the field.
class WaveStageTest : public StageTest {
protected:
    // One stage frame with the scripted keys; returns the score values of
    // the enemies that died by damage in it (ordinary kinds die of hit
    // points only there).
    std::int32_t ScriptedStep(int step) {
        const bool right = (step / 240) % 2 == 0;
        Record::SetKey(44, true);
        Record::SetKey(205, right);
        Record::SetKey(203, !right);
        bool wasActive[kEnemyPoolSize];
        for (int i = 0; i < kEnemyPoolSize; ++i) {
            wasActive[i] = S().enemies[i].active != 0;
        }
        S().Step();
        std::int32_t scored = 0;
        for (int i = 0; i < kEnemyPoolSize; ++i) {
            const Enemy& e = S().enemies[i];
            if (wasActive[i] && e.active == 0 && e.hp < 1) {
                scored += e.scoreValue;
            }
        }
        return scored;
    }
};

TEST_F(WaveStageTest, AScriptedPlayerReachesTheFirstBossAndTheCounterHolds) {
    int steps = 0;
    std::int32_t tally = 0;
    while (S().status.Frame() < 3601 && steps < 4000) {
        tally += ScriptedStep(steps);
        ++steps;
    }
    // Counted 1 to 3600 without a hold; the boss spawn moved it to 3601.
    EXPECT_EQ(steps, 3600);
    ASSERT_EQ(S().status.Frame(), 3601);
    EXPECT_EQ(S().status.flags[kFlagPaused], 1);
    Enemy* boss = nullptr;
    for (Enemy& e : S().enemies) {
        if (e.active != 0 && e.kind == 101) {
            boss = &e;
        }
    }
    ASSERT_NE(boss, nullptr);
    EXPECT_GT(tally, 0);
    EXPECT_EQ(S().status.score, tally);
    EXPECT_EQ(LastScore, S().status.score);
    EXPECT_EQ(S().status.flags[kFlagGameOver], 0);
    // This build's replay of the script, as a desync check.
    EXPECT_EQ(S().status.score, 1190);
    EXPECT_NEAR(S().status.timeLeft, 97.0, 1e-6);

    for (int i = 0; i < 300; ++i) {
        ScriptedStep(steps + i);
        ASSERT_EQ(S().status.Frame(), 3601);
        for (const Enemy& e : S().enemies) {
            ASSERT_FALSE(e.active != 0 && e.kind == 13) << "the 4260 row came during the hold";
        }
    }
    ASSERT_EQ(boss->active, 1);
    boss->TakeDamage(boss->hp);
    int counted = 0;
    bool waveCame = false;
    while (!waveCame && counted < 1000) {
        ScriptedStep(steps + 300 + counted);
        ++counted;
        for (const Enemy& e : S().enemies) {
            waveCame = waveCame || (e.active != 0 && e.kind == 13);
        }
    }
    EXPECT_EQ(counted, 659);
    EXPECT_EQ(S().status.Frame(), 4260);
}
