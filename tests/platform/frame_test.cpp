// Start-up, the message pump with its inactive wait, frame pacing on the
// fake clock, and reset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "platform/core/core.h"
#include "platform/platform.h"
#include "platform/record/record.h"
#include "tests/support/record_fixture.h"

namespace {

std::vector<std::pair<std::uint32_t, std::uint32_t>> gMessages;

bool Handler(std::uint32_t message, std::uint32_t wParam, std::int32_t /*lParam*/) {
    gMessages.emplace_back(message, wParam);
    if (message == kMessageKeyDown && wParam == kVirtualKeyEscape) {
        Plat::RequestExit();
    }
    return true;
}

class FrameTest : public TestSupport::RecordTest {
protected:
    void SetUp() override {
        RecordTest::SetUp();
        gMessages.clear();
        Core::SetMessageHandler(&Handler);
    }
};

// Shutdown's value is the process's exit status: a run whose devices
// never started must not end as a success, and a later start that works
// ends well again.
TEST_F(FrameTest, ShutdownReportsWhetherTheLastStartFailed) {
    ASSERT_TRUE(Plat::StartDevices());
    EXPECT_EQ(Plat::Shutdown(), 0u);
    Record::SetStartDevicesResult(false);
    EXPECT_FALSE(Plat::StartDevices());
    EXPECT_EQ(Plat::Shutdown(), 1u);
    Record::SetStartDevicesResult(true);
    ASSERT_TRUE(Plat::StartDevices());
    EXPECT_EQ(Plat::Shutdown(), 0u);
}

TEST_F(FrameTest, StartDevicesPassesInitsSettingsWithTheAppNameInUtf8) {
    Plat::SetAppName("\x82\x72\x82\x73\x82\x66");  // ＳＴＧ
    Plat::SetScreenMode(800, 600, 1);
    ASSERT_TRUE(Plat::StartDevices());
    EXPECT_TRUE(Record::DeviceStarted());
    EXPECT_EQ(Record::WindowTitle(), "\xEF\xBC\xB3\xEF\xBC\xB4\xEF\xBC\xA7");
    Plat::Shutdown();
    EXPECT_FALSE(Record::DeviceStarted());
}

TEST_F(FrameTest, KeyDownReachesTheHandlerAndEscapeEndsThePump) {
    Record::PostKeyDown(65);
    EXPECT_TRUE(Plat::PumpMessages(0));
    EXPECT_EQ(Record::FramesRun(), 1);
    ASSERT_EQ(gMessages.size(), 1u);
    EXPECT_EQ(gMessages[0], std::make_pair(kMessageKeyDown, 65u));
    Record::PostKeyDown(kVirtualKeyEscape);
    Record::PostKeyDown(66);  // after the exit request: not handed on
    EXPECT_FALSE(Plat::PumpMessages(0));
    EXPECT_EQ(gMessages.size(), 2u);
    EXPECT_FALSE(Plat::PumpMessages(0)) << "stays ended";
    EXPECT_EQ(Record::FramesRun(), 1);
}

TEST_F(FrameTest, EndAfterFramesAndTheFrameHookNumbers) {
    std::vector<int> seen;
    Record::SetFrameHook([&](int frame) { seen.push_back(frame); });
    Record::EndAfterFrames(3);
    int frames = 0;
    while (Plat::PumpMessages(0)) {
        ++frames;
    }
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
    Record::PostQuit();
    Record::EndAfterFrames(-1);
    EXPECT_FALSE(Plat::PumpMessages(0)) << "a quit ends it for good";
}

TEST_F(FrameTest, PumpDoesNotReturnWhileInactive) {
    std::vector<int> seen;
    int inactiveCalls = 0;
    Record::SetFrameHook([&](int frame) {
        seen.push_back(frame);
        if (frame == 1 && inactiveCalls == 0) {
            Record::SetActive(false);
        }
        if (frame == 1) {
            ++inactiveCalls;
            if (inactiveCalls == 5) {
                Record::SetActive(true);
            }
        }
    });
    EXPECT_TRUE(Plat::PumpMessages(0));
    EXPECT_TRUE(Plat::PumpMessages(0));
    EXPECT_EQ(Record::FramesRun(), 2);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 1, 1, 1, 1}));
}

TEST_F(FrameTest, QuitWhileInactiveEndsThePump) {
    Record::SetFrameHook([&](int frame) {
        if (frame == 0) {
            Record::SetActive(false);
            Record::SetFrameHook([](int) { Record::PostQuit(); });
        }
    });
    EXPECT_FALSE(Plat::PumpMessages(0));
    EXPECT_EQ(Record::FramesRun(), 0);
}

TEST_F(FrameTest, WaitFrameKeepsAbsoluteDeadlines) {
    // 60 frames of 1/60 s each end at exactly one second, however long each
    // frame's own work took.
    const std::uint64_t start = Record::NowMicros();
    for (int i = 0; i < 60; ++i) {
        Plat::WaitFrame(60);
        Record::SetClockMicros(Record::NowMicros() + static_cast<std::uint64_t>(i % 3) * 3000);
    }
    const std::uint64_t elapsed = Record::NowMicros() - start;
    EXPECT_GE(elapsed, 1000000u);
    EXPECT_LE(elapsed, 1000000u + 6000u);
}

// A frame that comes late (a stall on the first additive draw, a scene
// switch) returns at once, and the frames after it are paced from that
// return: none follows sooner than 1/60 s, so the game never jumps ahead.
TEST_F(FrameTest, WaitFrameNeverCatchesUpAfterALateFrame) {
    constexpr std::uint64_t kPeriod = 16666;  // 1/60 s to the clock's microsecond
    for (double latePeriods : {0.3, 1.2, 6.0, 60.0}) {
        Record::Reset();
        Plat::WaitFrame(60);
        Plat::WaitFrame(60);
        const std::uint64_t t0 = Record::NowMicros();
        const std::uint64_t late = static_cast<std::uint64_t>(latePeriods * 16666.67);
        Record::SetClockMicros(t0 + kPeriod + late);
        Plat::WaitFrame(60);
        std::uint64_t previous = Record::NowMicros();
        EXPECT_EQ(previous, t0 + kPeriod + late) << latePeriods << " periods late: returns at once";
        for (int i = 0; i < 10; ++i) {
            Plat::WaitFrame(60);
            const std::uint64_t now = Record::NowMicros();
            EXPECT_GE(now - previous, kPeriod) << latePeriods << " periods late, frame " << i << " after";
            EXPECT_LE(now - previous, kPeriod + 2) << latePeriods << " periods late, frame " << i << " after";
            previous = now;
        }
    }
}

// On-time frames keep deadlines: a wait that ends late by a sleep's
// overshoot is made up by the next, so the game does not fall below 60.
TEST_F(FrameTest, WaitFrameMakesUpAnOvershootWithoutRunningEarly) {
    Plat::WaitFrame(60);
    const std::uint64_t start = Record::NowMicros();
    for (int i = 0; i < 60; ++i) {
        Plat::WaitFrame(60);
        if (i % 2 == 0) {
            Record::SetClockMicros(Record::NowMicros() + 900);  // the wait returned 0.9 ms past its deadline
        }
    }
    const std::uint64_t elapsed = Record::NowMicros() - start;
    EXPECT_GE(elapsed, 1000000u);
    EXPECT_LE(elapsed, 1000000u + 900u);
}

// On a loaded machine a sleep ends late. A small overshoot is made up by
// the next wait (60 a second kept, no interval short by more than it); a
// large one counts as a late frame, and the next frame is paced from it.
TEST_F(FrameTest, WaitFrameUnderSleepOvershoot) {
    struct Case {
        std::uint64_t overshoot;
        std::uint64_t shortest;  // no interval below this
        std::uint64_t longest;
        bool keepsTheRate;
    };
    for (const Case& c : {Case{300, 16666 - 300, 16666 + 300, true}, Case{900, 16666 - 900, 16666 + 900, true},
                          Case{2500, 16666, 16666 + 2500, false}}) {
        Record::Reset();
        Record::SetSleepOvershoot(c.overshoot);
        Plat::WaitFrame(60);
        const std::uint64_t start = Record::NowMicros();
        std::uint64_t previous = start;
        for (int i = 0; i < 60; ++i) {
            Plat::WaitFrame(60);
            const std::uint64_t now = Record::NowMicros();
            EXPECT_GE(now - previous, c.shortest) << c.overshoot << " us overshoot, frame " << i;
            EXPECT_LE(now - previous, c.longest) << c.overshoot << " us overshoot, frame " << i;
            previous = now;
        }
        if (c.keepsTheRate) {
            EXPECT_LE(previous - start, 1000000u + c.overshoot) << c.overshoot << " us overshoot";
        }
    }
}

TEST_F(FrameTest, RandIsSeededFromTheClockAtStartDevices) {
    Record::SetClockMicros(1234);
    ASSERT_TRUE(Plat::StartDevices());
    const int first = std::rand();
    Record::Reset();
    Record::SetClockMicros(1234);
    ASSERT_TRUE(Plat::StartDevices());
    EXPECT_EQ(std::rand(), first);
    Record::Reset();
    Record::SetClockMicros(99999);
    ASSERT_TRUE(Plat::StartDevices());
    EXPECT_NE(std::rand(), first);
}

TEST_F(FrameTest, ResetClearsHandlesBlendStateAndSettings) {
    ASSERT_TRUE(files_.Write("t.bmp", TestSupport::BmpBytes(1, 1, 24, {5})));
    PlatTexture::CreateFromFile("t.bmp", 0, 0);
    PlatSprite::Create(8, 1, 0);
    Plat3D::EnableAlphaBlend(1);
    Plat3D::SetBlendMode(2);
    Plat::SetLogName("x");
    Plat::RequestExit();
    Record::Reset();
    EXPECT_EQ(Core::LiveTextures(), 0);
    EXPECT_EQ(Core::LiveSprites(), 0);
    EXPECT_FALSE(Core::AlphaBlendEnabled());
    EXPECT_EQ(Core::BlendMode(), 1);
    EXPECT_FALSE(Core::ExitRequested());
    EXPECT_TRUE(Record::Trace().empty());
    EXPECT_TRUE(Plat::PumpMessages(0));
}

}  // namespace

namespace {

TEST(RecordTrace, LongRunsKeepOnlyTheNewestEntries) {
    Record::Reset();
    Record::SetTraceLimit(10);
    for (int i = 0; i < 25; ++i) {
        Plat3D::SetBlendMode(1 + i % 3);
    }
    const std::vector<Record::TraceEntry>& t = Record::Trace();
    EXPECT_LE(t.size(), 10u);
    EXPECT_GE(t.size(), 5u);
    EXPECT_EQ(t.back().args, (std::vector<double>{1 + 24 % 3}));
    Record::Reset();
}

}  // namespace

namespace {

class FrameRateTest : public TestSupport::RecordTest {};

TEST_F(FrameRateTest, TitleShowsTheFrameRateOnceASecondWhenAsked) {
    Plat::SetAppName("STG");
    Plat::ShowFrameRate();
    ASSERT_TRUE(Plat::StartDevices());
    EXPECT_EQ(Record::WindowTitle(), "STG");
    for (int i = 0; i < 61; ++i) {
        Plat::WaitFrame(60);
        Plat3D::Present(0);
    }
    EXPECT_EQ(Record::WindowTitle(), "STG  60.0 fps");
}

// The figure is frames per second of play: five seconds with the window
// inactive, when no frame runs, do not show as a slow second.
TEST_F(FrameRateTest, InactiveTimeIsNotCounted) {
    Plat::SetAppName("STG");
    Plat::ShowFrameRate();
    ASSERT_TRUE(Plat::StartDevices());
    int pausedCalls = 0;
    Record::SetFrameHook([&](int frame) {
        if (frame == 30 && pausedCalls == 0) {
            Record::SetActive(false);
        }
        if (frame == 30 && ++pausedCalls == 3) {
            Record::SetClockMicros(Record::NowMicros() + 5000000);
            Record::SetActive(true);
        }
    });
    std::set<std::string> titles;
    for (int i = 0; i < 91; ++i) {
        ASSERT_TRUE(Plat::PumpMessages(0));
        Plat::WaitFrame(60);
        Plat3D::Present(0);
        titles.insert(Record::WindowTitle());
    }
    EXPECT_EQ(titles, (std::set<std::string>{"STG", "STG  60.0 fps"}));
}

TEST_F(FrameRateTest, TitleStaysTheAppNameUnlessAsked) {
    Plat::SetAppName("STG");
    ASSERT_TRUE(Plat::StartDevices());
    for (int i = 0; i < 130; ++i) {
        Plat::WaitFrame(60);
        Plat3D::Present(0);
    }
    EXPECT_EQ(Record::WindowTitle(), "STG");
}

}  // namespace
