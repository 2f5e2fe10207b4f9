// Init, the start-up of Main and its frame loop, run through the process
// entry on the record device. The scenes' own calls change as they grow, so
// these tests look at the calls Main itself makes and their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common/globals.h"
#include "platform/core/core.h"
#include "platform/platform.h"
#include "platform/record/record.h"
#include "tests/support/record_fixture.h"

namespace {

using Record::TraceEntry;

// Each test runs the whole game and then reads the recorded calls by position, so one extra
// platform call in Init or at start-up shifts the fixed indices used below.
class MainLoopTest : public TestSupport::RecordTest {
protected:
    void SetUp() override {
        RecordTest::SetUp();
        // The scene number and the sound flags are globals that a previous run may have changed,
        // so each test puts them back before the game starts.
        CurrentScene = kSceneTitle;
        std::fill(std::begin(SoundRequest), std::end(SoundRequest), 0);
        for (int i = 0; i < kSoundEffectCount; ++i) {
            // The files have to exist before Run, because start-up loads the effects by these
            // names.
            ASSERT_TRUE(files_.Write(EffectFile(i), TestSupport::WavBytes(100 + i)));
        }
    }
    static std::string EffectFile(int i) {
        char name[16];
        std::snprintf(name, sizeof(name), "snd%02d.wav", i);
        return name;
    }
    // Runs the game as the platform's entry does, for the given frames.
    std::uint32_t Run(int frames) {
        // The limit is set first because the entry returns only after the loop has ended. With 0
        // the run is start-up and shutdown alone; the Escape test passes -1 and ends the loop with
        // a key instead.
        Record::EndAfterFrames(frames);
        return static_cast<std::uint32_t>(PlatRunGame(0, nullptr));
    }
    static std::size_t IndexOf(const std::string& op, std::size_t from = 0) {
        const std::vector<TraceEntry>& t = Record::Trace();
        for (std::size_t i = from; i < t.size(); ++i) {
            if (t[i].op == op) {
                return i;
            }
        }
        // Serves as the "not found" mark. It is the largest size_t, so a caller has to rule it out
        // before using the result as an index.
        return std::string::npos;
    }
    static std::vector<std::size_t> IndicesOf(const std::string& op) {
        std::vector<std::size_t> out;
        const std::vector<TraceEntry>& t = Record::Trace();
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (t[i].op == op) {
                out.push_back(i);
            }
        }
        return out;
    }
};

TEST_F(MainLoopTest, InitMakesTheSettingsCallsInOrder) {
    EXPECT_TRUE(Init());
    const std::vector<TraceEntry>& t = Record::Trace();
    // Later tests build on this count: with entries 0 to 6 taken by Init, they expect StartDevices
    // at index 7.
    ASSERT_EQ(t.size(), 7u);
    EXPECT_EQ(t[0].op, "Plat::SetWorkMemory");
    EXPECT_EQ(t[0].args, (std::vector<double>{0x8000000, 1}));
    EXPECT_EQ(t[1].op, "Plat::SetAppName");
    EXPECT_EQ(t[1].text, "ＳＴＧ");
    EXPECT_EQ(t[2].op, "Plat::SetScreenMode");
    EXPECT_EQ(t[2].args, (std::vector<double>{800, 600, 1}));
    EXPECT_EQ(t[3].op, "Plat::ShowFrameRate");
    EXPECT_EQ(t[4].op, "Plat::ShowStartupSteps");
    EXPECT_EQ(t[4].args, (std::vector<double>{1}));
    EXPECT_EQ(t[5].op, "Plat::SetServices");
    EXPECT_EQ(t[5].args, (std::vector<double>{7}));
    EXPECT_EQ(t[6].op, "Plat::SetLogName");
    EXPECT_EQ(t[6].text, "debug");
}

TEST_F(MainLoopTest, StartUpOrder) {
    std::uint32_t depthInUse = kInvalidHandle;
    int depthW = 0;
    int depthH = 0;
    int depthFormat = 0;
    // The depth surface is looked up while the game is still running, since Shutdown ends the run
    // before the test gets control back. The hook is called for frame 0 even though Run(0)
    // completes no frame.
    Record::SetFrameHook([&](int frame) {
        if (frame == 0) {
            depthInUse = Core::CurrentDepthStencil();
            Core::SurfaceInfo(depthInUse, &depthW, &depthH, &depthFormat);
        }
    });
    Run(0);
    const std::vector<TraceEntry>& t = Record::Trace();
    const std::size_t start = IndexOf("Plat::StartDevices");
    ASSERT_EQ(start, 7u) << "right after Init's settings";
    // Guards the fixed offsets read below. With eighteen effects the last load sits at start + 4 +
    // 17 = start + 21.
    ASSERT_GT(t.size(), start + 22);
    EXPECT_EQ(t[start + 1].op, "PlatSurface::CreateDepthStencil");
    EXPECT_EQ(t[start + 1].args, (std::vector<double>{800, 600, 6}));
    EXPECT_EQ(t[start + 2].op, "Plat3D::UseDepthStencil");
    EXPECT_NE(t[start + 2].handle, kInvalidHandle);
    // The handle passed to the call has to be the one the device really holds in frame 0.
    EXPECT_EQ(t[start + 2].handle, depthInUse);
    EXPECT_EQ(depthW, 800);
    EXPECT_EQ(depthH, 600);
    EXPECT_EQ(depthFormat, 6);
    EXPECT_EQ(t[start + 3].op, "PlatSound::LoadOggPlayer");
    EXPECT_EQ(t[start + 3].text, "OggPlayer.dll");
    for (int i = 0; i < kSoundEffectCount; ++i) {
        const TraceEntry& e = t[start + 4 + static_cast<std::size_t>(i)];
        EXPECT_EQ(e.op, "PlatSound::CreateFromFile");
        EXPECT_EQ(e.text, EffectFile(i));
    }
    // The scenes come next, in their order, before the first frame: each
    // one's own picture shows where its constructor ran.
    const std::size_t scenesStart = start + 4 + kSoundEffectCount;
    // The first pump marks the start of the loop, so everything from scenesStart up to it belongs
    // to the scene constructors.
    const std::size_t firstPump = IndexOf("Plat::PumpMessages");
    ASSERT_NE(firstPump, std::string::npos);
    const char* const signatures[] = {"tex\\gage.bmp",     "tex\\titlecg02.bmp", "tex\\seleback.bmp",
                                      "tex\\gameover.bmp", "tex\\ending.bmp",    "tex\\title.bmp"};
    std::size_t previous = scenesStart;
    for (const char* name : signatures) {
        bool found = false;
        // Each search starts again at scenesStart and stops at the first load of the name. A
        // picture loaded too early is therefore reported as out of order by the check on previous,
        // and not as missing.
        for (std::size_t i = scenesStart; i < firstPump && !found; ++i) {
            if (t[i].op == "PlatTexture::CreateFromFile" && t[i].text == name) {
                EXPECT_GE(i, previous) << name;
                previous = i;
                found = true;
            }
        }
        EXPECT_TRUE(found) << name;
    }
    // Nothing of a frame ran, and the run ended in Shutdown.
    EXPECT_EQ(IndexOf("Plat::WaitFrame"), std::string::npos);
    EXPECT_EQ(t.back().op, "Plat::Shutdown");
    EXPECT_EQ(Record::FramesRun(), 0);
}

TEST_F(MainLoopTest, EachFrameWaitsPresentsClearsStepsAndPlaysSounds) {
    std::vector<std::uint32_t> effects;
    // The handles are collected in the hook because the effects exist only between start-up and
    // Shutdown. Stored by number, they also give the expected order of play.
    Record::SetFrameHook([&](int frame) {
        if (frame == 0) {
            for (int i = 0; i < kSoundEffectCount; ++i) {
                effects.push_back(Core::SoundHandleOf(EffectFile(i).c_str()));
            }
        }
        if (frame == 1) {
            // Requested several times in one frame, all twenty flags.
            for (int repeat = 0; repeat < 3; ++repeat) {
                // Writing 1 three times still leaves 1, so a flag can ask for one play a frame at
                // most.
                std::fill(std::begin(SoundRequest), std::end(SoundRequest), 1);
            }
        }
    });
    Run(3);
    ASSERT_EQ(effects.size(), static_cast<std::size_t>(kSoundEffectCount));
    const std::vector<TraceEntry>& t = Record::Trace();
    const std::vector<std::size_t> pumps = IndicesOf("Plat::PumpMessages");
    // Three frames give four pumps, the last being the one after which the loop ends. That is why
    // pumps[f + 1] exists for each f below.
    ASSERT_EQ(pumps.size(), 4u);
    for (std::size_t f = 0; f < 3; ++f) {
        const std::size_t p = pumps[f];
        ASSERT_GT(t.size(), p + 3);
        EXPECT_EQ(t[p + 1].op, "Plat::WaitFrame");
        EXPECT_EQ(t[p + 1].args, (std::vector<double>{60}));
        EXPECT_EQ(t[p + 2].op, "Plat3D::Present");
        EXPECT_EQ(t[p + 2].args, (std::vector<double>{0}));
        EXPECT_EQ(t[p + 3].op, "Plat3D::Clear");
        EXPECT_EQ(t[p + 3].args, (std::vector<double>{3, 0xFF000000u, 1.0, 0}));
        // Effects are played only by the sound pass, at the end of the frame.
        std::vector<std::uint32_t> played;
        bool inSoundPass = false;
        // Covers what follows the four fixed calls at p to p + 3, up to the next pump.
        for (std::size_t i = p + 4; i < pumps[f + 1]; ++i) {
            const bool effect = t[i].op == "PlatSound::Play" &&
                                std::find(effects.begin(), effects.end(), t[i].handle) != effects.end();
            if (effect) {
                inSoundPass = true;
                played.push_back(t[i].handle);
            } else {
                // Once the first effect has played, any other call before the next pump fails the
                // test. Sounds that are not effects, such as music, may still be played earlier in
                // the frame.
                EXPECT_FALSE(inSoundPass) << "after the sound pass: " << t[i].op;
            }
        }
        if (f == 1) {
            // The flags set before the second frame: each effect once, in
            // number order; 18 and 19 silent.
            EXPECT_EQ(played, effects);
        }
    }
    for (int i = 0; i < kSoundRequestCount; ++i) {
        // The flags that have no effect to play have to be cleared as well, so the loop covers all
        // the requests and not just the effect count.
        EXPECT_EQ(SoundRequest[i], 0) << i;
    }
}

TEST_F(MainLoopTest, EscapeEndsTheLoopAndMainReturnsShutdownsValue) {
    Record::SetFrameHook([](int frame) {
        // Frames are counted from 0, so the key arrives when two frames are complete. The third
        // pump picks it up and no third frame follows.
        if (frame == 2) {
            Record::PostKeyDown(kVirtualKeyEscape);
        }
    });
    const std::uint32_t result = Run(-1);
    EXPECT_EQ(Record::FramesRun(), 2);
    const std::vector<std::size_t> pumps = IndicesOf("Plat::PumpMessages");
    ASSERT_EQ(pumps.size(), 3u);
    const std::size_t exit = IndexOf("Plat::RequestExit");
    ASSERT_NE(exit, std::string::npos);
    EXPECT_GT(exit, pumps[2]);
    // After the last pump no frame ran; Shutdown was the last call, and its
    // value is Main's.
    EXPECT_EQ(IndexOf("Plat::WaitFrame", pumps[2]), std::string::npos);
    EXPECT_EQ(IndexOf("Plat3D::Present", pumps[2]), std::string::npos);
    EXPECT_EQ(Record::Trace().back().op, "Plat::Shutdown");
    EXPECT_EQ(IndicesOf("Plat::Shutdown").size(), 1u);
    EXPECT_EQ(result, 0u);
    // After Run returns nothing the game created may still be live. Adding the four counts lets a
    // leak of any one kind fail the test.
    EXPECT_EQ(Core::LiveTextures() + Core::LiveSprites() + Core::LiveSounds() + Core::LiveSurfaces(), 0);
}

TEST_F(MainLoopTest, FailedStartCreatesNoSceneAndEndsAsAFailure) {
    Record::SetStartDevicesResult(false);
    EXPECT_EQ(Run(5), 1u);
    const std::vector<TraceEntry>& t = Record::Trace();
    // Seven settings, StartDevices and Shutdown make nine, which leaves no room for a depth
    // surface, a sound, a scene picture or a pump.
    ASSERT_EQ(t.size(), 9u);
    EXPECT_EQ(t[7].op, "Plat::StartDevices");
    EXPECT_EQ(t[8].op, "Plat::Shutdown");
    EXPECT_EQ(Record::FramesRun(), 0);
}

TEST_F(MainLoopTest, NoFrameRunsWhileTheWindowIsInactive) {
    int hookCallsWhileInactive = 0;
    std::size_t traceAtDeactivation = 0;
    std::size_t traceAtLastInactiveCall = 0;
    Record::SetFrameHook([&](int frame) {
        // The frame number stands still while the window is inactive, so the hook sees frame 1
        // again and again. The counter makes sure the window is switched off only at the first of
        // these calls.
        if (frame == 1 && hookCallsWhileInactive == 0) {
            Record::SetActive(false);
            traceAtDeactivation = Record::Trace().size();
        }
        if (frame == 1) {
            ++hookCallsWhileInactive;
            traceAtLastInactiveCall = Record::Trace().size();
            // The tenth call wakes the window and frame 1 then runs, so the hook is not called for
            // frame 1 an eleventh time.
            if (hookCallsWhileInactive == 10) {
                Record::SetActive(true);
            }
        }
    });
    Run(3);
    EXPECT_EQ(hookCallsWhileInactive, 10);
    // Equal trace lengths at the first and the tenth call mean nothing was recorded in between.
    EXPECT_EQ(traceAtLastInactiveCall, traceAtDeactivation) << "no platform call while inactive";
    // All three frames still run: the time spent inactive does not use up the frame limit.
    EXPECT_EQ(IndicesOf("Plat::WaitFrame").size(), 3u);
    EXPECT_EQ(CurrentScene, kSceneTitle);
}

}  // namespace

namespace {

// The placeholder generator covers every file the game loads at start-up:
// with its output as the program's folder, the log shows no failure.
TEST_F(MainLoopTest, PlaceholderAssetsLoadWithoutAFailure) {
    // Tests run in the build's tests folder; the generator is built beside it.
    const std::string generator = "../tools/stg_assets";
    // The path is relative, so it depends on the working folder. Without the tool the test is
    // skipped and not failed.
    if (!std::filesystem::exists(generator)) {
        GTEST_SKIP() << "stg_assets is not built";
    }
    // The generator writes into the fixture's own folder, the one the game then loads from. The
    // single quotes keep a path with spaces in one piece for the shell.
    ASSERT_EQ(std::system((generator + " '" + files_.Path() + "' > /dev/null").c_str()), 0);
    Run(3);
    const std::string log = files_.Read("debug.html");
    // Shows first that the log really holds texture entries. An empty log would also contain no
    // failure and would pass the next check for nothing.
    ASSERT_NE(log.find("class=\"create\">texture"), std::string::npos) << log;
    EXPECT_EQ(log.find("class=\"fail\""), std::string::npos) << log;
    // The stage creates its music streams only when it first plays them.
    for (const char* music : {"ogg/title.ogg", "ogg/charasele.ogg", "ogg/1-1.ogg", "ogg/2-1.ogg", "ogg/sr.ogg"}) {
        // Every Ogg stream begins with the four bytes "OggS", so this tells a real container from
        // an empty or unrelated file.
        EXPECT_EQ(files_.Read(music).substr(0, 4), "OggS") << music;
    }
}

}  // namespace
