/*
 * Steps a TitleScene on the record device and checks what it draws, plays and returns. Step()
 * returns 2 while the title stays and 3 when the Z key leaves it. A quad queued in one step is
 * rendered in the next, so the blink test looks at renders while the geometry test looks at the
 * queue calls. The music file has to exist before the scene is built, which SetUp() sees to.
 */
#include "flow/scenes/title.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/globals.h"
#include "platform/record/record.h"
#include "tests/game/late_renders.h"
#include "tests/support/test_files.h"

namespace {

bool Shows(const std::vector<Shown>& shown, PlatHandle sprite) {
    for (const Shown& s : shown) {
        // A render of the right sprite is not enough: its any field must be set too.
        if (s.sprite == sprite && s.any) {
            return true;
        }
    }
    return false;
}

// The blend mode in force at the trace index.
double BlendModeAt(std::size_t at) {
    // -1 means that no mode was set before the index.
    double mode = -1;
    const std::vector<Record::TraceEntry>& trace = Record::Trace();
    for (std::size_t i = 0; i < at; ++i) {
        if (trace[i].op == "Plat3D::SetBlendMode") {
            mode = trace[i].args.at(0);
        }
    }
    return mode;
}

// The title music is a stand-in stream file, so that it really plays.
class TitleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Record::Reset();
        // SoundRequest is global, so a request left by another test would pass for one made here.
        for (std::uint8_t& flag : SoundRequest) {
            flag = 0;
        }
        // The count constructor keeps the zero bytes, which makes a file of 64 bytes that begins
        // with the Ogg page mark.
        ASSERT_TRUE(folder_.Write("ogg/title.ogg", "OggS" + std::string(60, '\0')));
        Record::SetFileRoot(folder_.Path());
    }
    void TearDown() override { Record::SetFileRoot(""); }

    TestSupport::TempFolder folder_{"title"};
};

TEST_F(TitleTest, PromptBlinksOneFrameLateOverTheTitle) {
    TitleScene title;
    for (int frameCount = 0; frameCount < 310; ++frameCount) {
        ASSERT_EQ(title.frameCount, frameCount);
        const std::size_t mark = Record::Trace().size();
        ASSERT_EQ(title.Step(), 2);
        const std::vector<Shown> shown = Renders(mark);
        // The prompt is queued one count earlier than it shows: first at 60, seen at 61.
        const bool promptShown = (frameCount >= 61 && frameCount <= 119) ||
                                 (frameCount >= 180 && frameCount <= 239) || frameCount >= 300;
        EXPECT_EQ(Shows(shown, title.promptSprite), promptShown) << frameCount;
        EXPECT_EQ(Shows(shown, title.titleSprite), frameCount >= 1) << frameCount;
        for (const Shown& s : shown) {
            if (s.sprite == title.promptSprite) {
                ASSERT_EQ(BlendModeAt(s.at), 3) << "the prompt is multiplied onto the title";
            }
        }
    }
}

TEST_F(TitleTest, QuadsCoverTheScreenAndThePromptBox) {
    TitleScene title;
    // Counts 0 to 60 are 61 steps; 60 is the first count that queues the prompt, so its quad is
    // the last in the trace.
    for (int i = 0; i <= 60; ++i) {
        title.Step();
    }
    const std::vector<Record::TraceEntry> quads = Record::TraceOf("PlatSprite::QueueQuad");
    ASSERT_FALSE(quads.empty());
    const std::vector<double> titleQuad = {0, 0, 800, 600, 32767.0, 0, 0, 800, 600, double(0xFFFFFFFFu), 1};
    EXPECT_EQ(quads.front().handle, title.titleSprite);
    EXPECT_EQ(quads.front().args, titleQuad);
    // The box is centred across the screen: 293 + 214 / 2 = 400.
    const std::vector<double> promptQuad = {293, 300, 214, 28, 32767.0, 0, 0, 214, 28, double(0xFFFFFFFFu), 1};
    EXPECT_EQ(quads.back().handle, title.promptSprite);
    EXPECT_EQ(quads.back().args, promptQuad);
}

TEST_F(TitleTest, StartStopsTheMusicAndRequestsItsSound) {
    TitleScene title;
    for (int i = 0; i < 20; ++i) {
        title.Step();
    }
    Record::SetKey(kKeyZ, true);
    // Leaves just the calls of the step that sees the key.
    Record::ClearTrace();
    EXPECT_EQ(title.Step(), 3);
    EXPECT_EQ(SoundRequest[1], 1);
    const std::vector<Record::TraceEntry> stops = Record::TraceOf("PlatSound::Stop");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].handle, title.bgm);
    EXPECT_EQ(title.frameCount, 20) << "the leaving step does not count";
}

TEST_F(TitleTest, MusicStartsOnTheFirstFrameAndPlaysAtSeventy) {
    TitleScene title;
    ASSERT_NE(title.bgm, kInvalidHandle);
    for (int i = 0; i < 30; ++i) {
        title.Step();
    }
    const std::vector<Record::TraceEntry> plays = Record::TraceOf("PlatSound::PlayLooped");
    ASSERT_EQ(plays.size(), 1u) << "started once, then it loops";
    EXPECT_EQ(plays[0].handle, title.bgm);
    const std::vector<Record::TraceEntry> volumes = Record::TraceOf("PlatSound::SetVolume");
    // The volume is set again on each of the 30 steps, unlike the start of the loop.
    ASSERT_EQ(volumes.size(), 30u);
    for (const Record::TraceEntry& volume : volumes) {
        EXPECT_EQ(volume.handle, title.bgm);
        EXPECT_EQ(volume.args.at(0), 70.0);
    }
}

}  // namespace
