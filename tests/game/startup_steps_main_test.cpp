// The start-up steps of the game itself on the record device: Init asks for
// them, so the window is told of the three devices and then of every file
// Main and the scene objects load before the first frame, and of nothing
// after it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/game/e2e_driver.h"

namespace {

class StartupStepsMain : public E2e::MainRun {
protected:
    std::vector<std::string> StepsOfARun(int frames) {
        Fresh();
        Record::EndAfterFrames(frames);
        PlatRunGame(0, nullptr);
        return Record::StartupSteps();
    }
};

TEST_F(StartupStepsMain, DevicesThenEachFileLoadedBeforeTheFirstFrame) {
    const std::vector<std::string> steps = StepsOfARun(2);
    ASSERT_GE(steps.size(), 3u + kSoundEffectCount);
    EXPECT_EQ(steps[0], "graphics started: 800x600 window");
    EXPECT_EQ(steps[1], "input started");
    EXPECT_EQ(steps[2], "sound started");
    // Main loads the eighteen effects first, in their order.
    for (int i = 0; i < kSoundEffectCount; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "loaded snd%02d.wav", i);
        EXPECT_EQ(steps[3 + i], line);
    }
    int pictures = 0;
    for (const std::string& step : steps) {
        pictures += step.rfind("loaded tex", 0) == 0 ? 1 : 0;
    }
    if (assets_) {
        EXPECT_GT(pictures, 10) << "the scene objects' pictures";
    }
    EXPECT_EQ(StepsOfARun(300), steps) << "nothing loaded once frames run is a step";
}

}  // namespace
