// Whole runs of the program with the record device's trace on and off reach
// the device with exactly the same output: the platform's untraced path (the
// one benchmarks and the real device take) draws, writes and plays what the
// traced one does, frame for frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/game/e2e_driver.h"

namespace {

using E2e::Driver;
using E2e::StageEnd;

struct RunResult {
    std::uint64_t output;
    std::string course;
    int frames;
};

class DeviceOutputTest : public E2e::MainRun {
protected:
    // From the title through one stage and its ending or game over, to the
    // title again.
    RunResult Play(int character, StageEnd end, bool tracing) {
        std::remove(folder_.File("Quorbent").c_str());
        Fresh();
        Record::SetTracing(tracing);
        Driver d;
        d.character = character;
        d.stageEnd = end;
        d.keepGaugeUp = end == StageEnd::kBeatBosses;
        d.check = [&d](int, int scene, int) {
            if (scene == kSceneTitle && d.FirstFrameOf(kSceneTitle, 1) >= 0) {
                Record::PostQuit();
            }
        };
        Run(d, 20000);
        return {Record::OutputHash(), d.Course(), Record::FramesRun()};
    }
};

TEST_F(DeviceOutputTest, UntracedRunsDrawAndPlayExactlyWhatTracedRunsDo) {
    ASSERT_TRUE(assets_) << "the runs need the placeholder pictures (tools/stg_assets)";
    const struct {
        int character;
        StageEnd end;
    } runs[] = {
        {1, StageEnd::kBeatBosses},
        {2, StageEnd::kBeatBosses},
        {3, StageEnd::kBeatBosses},
        {2, StageEnd::kCutGauge},
    };
    for (const auto& r : runs) {
        const RunResult traced = Play(r.character, r.end, true);
        const RunResult untraced = Play(r.character, r.end, false);
        SCOPED_TRACE("character " + std::to_string(r.character) + ", course " + traced.course);
        EXPECT_GT(traced.frames, 1000);
        EXPECT_EQ(untraced.course, traced.course);
        EXPECT_EQ(untraced.frames, traced.frames);
        EXPECT_EQ(untraced.output, traced.output);
    }
}

}  // namespace
