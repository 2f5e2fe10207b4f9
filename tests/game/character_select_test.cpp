/*
 * Checks the character select screen frame by frame, both through the scene's own fields and
 * through the platform calls that Record keeps in a trace. The fixture supplies a temporary music
 * file, clears the sound flags and sets the selection to 3. Its helpers then drive the scene:
 * RunFrame makes one Step with its Input calls, Press waits for the input delay and holds one key
 * for one frame, and WaitOldPortraitGone sits out a picture change. Keys, sound flags and
 * SelectedCharacter are global, so they have to be reset before a check can rely on them.
 */
#include "flow/scenes/character_select.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/globals.h"
#include "platform/record/record.h"
#include "tests/support/test_files.h"

namespace {

// What the calls of one frame returned. second is filled on both paths, so a test that wants the
// result of a leaving frame's single Input call finds it there and not in first.
struct FrameResult {
    std::int32_t step;
    std::int32_t first;   // -1 when not called
    std::int32_t second;
};

class CharacterSelectTest : public ::testing::Test {
protected:
    // The select music is a stand-in stream file, so that it really plays.
    void SetUp() override {
        Record::Reset();
        // A start value other than 1 lets the first test see that the scene itself resets the
        // selection to 1.
        SelectedCharacter = 3;
        ClearSounds();
        // The file is 64 bytes long, the Ogg page mark followed by 60 zero bytes. If the write
        // fails, the fatal assertion ends SetUp and the test body does not run.
        ASSERT_TRUE(folder_.Write("ogg/charasele.ogg", "OggS" + std::string(60, '\0')));
        Record::SetFileRoot(folder_.Path());
    }
    // The root is changed here while the folder still exists, since fixture members are destroyed
    // only after TearDown.
    void TearDown() override { Record::SetFileRoot(""); }

    TestSupport::TempFolder folder_{"select"};

    static void ClearSounds() {
        for (std::uint8_t& flag : SoundRequest) {
            flag = 0;
        }
    }
    static bool AnySound() {
        for (std::uint8_t flag : SoundRequest) {
            if (flag != 0) {
                return true;
            }
        }
        return false;
    }

    // One frame as Main runs the screen: Step, then the input step twice, or
    // once after a Step that returned 2.
    static FrameResult RunFrame(CharacterSelectScene& scene) {
        FrameResult r{scene.Step(), -1, -1};
        if (r.step != 2) {
            r.first = scene.Input();
        }
        r.second = scene.Input();
        return r;
    }
    // Runs frames with no key down until the input delay reaches its cap, because a press before
    // that is ignored. The limit of 100 frames keeps a scene that never gets there from hanging
    // the test.
    static void WaitReady(CharacterSelectScene& scene) {
        Record::ReleaseAllKeys();
        for (int i = 0; i < 100 && scene.inputDelay < kInputDelayCap; ++i) {
            RunFrame(scene);
        }
    }
    // Sounds are cleared after the wait and before the key goes down, so a flag found afterwards
    // comes from this one frame. The key stays down for both Input calls, which lets tests see
    // whether a held key acts twice.
    static FrameResult Press(CharacterSelectScene& scene, int key) {
        WaitReady(scene);
        ClearSounds();
        Record::SetKey(key, true);
        const FrameResult r = RunFrame(scene);
        Record::SetKey(key, false);
        return r;
    }
    // Slots 1 and 2 hold the outgoing and the incoming portrait. The loop stops as soon as either
    // is inactive, so it works whichever of the two is leaving.
    static void WaitOldPortraitGone(CharacterSelectScene& scene) {
        for (int i = 0; i < 200 && scene.actors[1].active != 0 && scene.actors[2].active != 0; ++i) {
            RunFrame(scene);
        }
    }
};

TEST_F(CharacterSelectTest, FirstFrameSetsUpAndDrawsEveryPictureAtOnce) {
    CharacterSelectScene scene;
    Record::ClearTrace();
    RunFrame(scene);
    EXPECT_EQ(SelectedCharacter, 1);
    EXPECT_EQ(scene.setupPhase, 1);
    const std::vector<Record::TraceEntry> quads = Record::TraceOf("PlatSprite::QueueQuadRotated");
    ASSERT_EQ(quads.size(), 10u);
    EXPECT_EQ(Record::TraceOf("PlatSprite::Render").size(), 10u);
    EXPECT_EQ(Record::TraceOf("Plat3D::BeginScene").size(), 1u);
    EXPECT_EQ(Record::TraceOf("Plat3D::EndScene").size(), 1u);

    // Backdrop: drawn at its initialiser's alpha, turned by one unit.
    EXPECT_EQ(quads[0].handle, scene.pictures[kPictureBackdrop].sprite);
    // The top byte of the colour is the alpha: 0x32 is 50, so the backdrop starts out faint.
    const std::vector<double> backdrop = {0, 0, 800, 600, 32767.0, 0, 0, 800, 600, double(0x32FFFFFFu), 1, 1};
    EXPECT_EQ(quads[0].args, backdrop);
    // Slot 9: a band of variant 0, its negative size drawing it turned.
    EXPECT_EQ(quads[6].handle, scene.pictures[kPictureBand].sprite);
    // Starting at (800, 32) with size -800 by -32, the quad covers x 0 to 800 and y 0 to 32, the
    // top strip of the screen. Its alpha is still 0 on this frame.
    const std::vector<double> band = {800, 32, -800, -32, 32767.0, 0, 0, 800, 32, double(0x00FFFFFFu), 1, 1};
    EXPECT_EQ(quads[6].args, band);
    // Slot 12, variant 1, off to the right.
    const std::vector<double> lower = {800, 568, 800, 32, 32767.0, 0, 0, 800, 32, double(0x00FFFFFFu), 1, 1};
    EXPECT_EQ(quads[9].args, lower);

    // Bands and names add onto the picture; everything else blends.
    std::vector<double> modes;
    for (const Record::TraceEntry& e : Record::TraceOf("Plat3D::SetBlendMode")) {
        modes.push_back(e.args.at(0));
    }
    int additive = 0;
    for (double mode : modes) {
        additive += mode == 2 ? 1 : 0;
    }
    EXPECT_EQ(additive, 6) << "plate, banner and four bands";
    EXPECT_EQ(modes.size(), 1u + 21u + 6u);
}

TEST_F(CharacterSelectTest, DirectionsStepThroughTheThreeCharacters) {
    CharacterSelectScene scene;
    RunFrame(scene);
    // Three steps to the right from 1 come back to 1, which covers the wrap at the upper end; the
    // step to the left below covers the one from 1 to 3.
    const std::vector<std::int32_t> rightward = {2, 3, 1};
    for (std::int32_t want : rightward) {
        WaitOldPortraitGone(scene);
        Press(scene, kKeyRight);
        EXPECT_EQ(SelectedCharacter, want);
        EXPECT_EQ(SoundRequest[10], 1);
    }
    WaitOldPortraitGone(scene);
    Press(scene, kKeyLeft);
    EXPECT_EQ(SelectedCharacter, 3);
}

TEST_F(CharacterSelectTest, ChangeSwapsThePictureSets) {
    CharacterSelectScene scene;
    RunFrame(scene);
    WaitOldPortraitGone(scene);
    Press(scene, kKeyRight);
    // Going from character 1 to 2 marks slots 1, 5 and 7 as leaving, while slots 2, 6 and 8 take
    // the new pictures.
    EXPECT_EQ(scene.actors[1].leaving, 1);
    EXPECT_EQ(scene.actors[5].leaving, 1);
    EXPECT_EQ(scene.actors[7].leaving, 1);
    EXPECT_EQ(scene.actors[2].kind, 106);
    EXPECT_EQ(scene.actors[2].variant, 2);
    EXPECT_EQ(scene.actors[6].srcY, 64);
    EXPECT_EQ(scene.actors[8].srcY, 64);
}

TEST_F(CharacterSelectTest, DirectionWhileAPortraitLeavesWaitsForIt) {
    CharacterSelectScene scene;
    for (int i = 0; i < 40; ++i) {
        RunFrame(scene);  // the first portrait settles: leaving takes 32 frames
    }
    Press(scene, kKeyRight);
    ASSERT_EQ(SelectedCharacter, 2);
    WaitReady(scene);
    ASSERT_EQ(scene.actors[1].active, 1) << "the old portrait is still leaving";

    ClearSounds();
    Record::SetKey(kKeyRight, true);
    RunFrame(scene);
    EXPECT_EQ(SelectedCharacter, 2);
    EXPECT_FALSE(AnySound());
    // A refused direction leaves the delay at its cap. Were it reset, the held key would have to
    // wait again after the portrait is gone.
    EXPECT_EQ(scene.inputDelay, kInputDelayCap);

    // Held, it acts in the frame after the one whose update clears the
    // old portrait.
    int frames = 0;
    while (scene.actors[1].active != 0 && frames < 100) {
        ASSERT_EQ(SelectedCharacter, 2);
        // The frame is written out here instead of using RunFrame, so that the test can look
        // between Step, which clears the portrait, and the first Input call after it.
        scene.Step();
        ++frames;
        if (scene.actors[1].active == 0) {
            scene.Input();
            EXPECT_EQ(SelectedCharacter, 3) << "the first call after the portrait has gone";
            break;
        }
        scene.Input();
        scene.Input();
    }
    EXPECT_EQ(SelectedCharacter, 3);
}

TEST_F(CharacterSelectTest, AcceptOpensTheDialogAndCancelClosesItQuietly) {
    CharacterSelectScene scene;
    RunFrame(scene);
    Press(scene, kKeyZ);
    EXPECT_EQ(scene.selectState, kSelectDialog);
    EXPECT_FALSE(AnySound()) << "opening the dialog makes no sound";
    EXPECT_EQ(scene.inputDelay, 0) << "held accept does not re-arm in the same frame";

    Record::ClearTrace();
    RunFrame(scene);
    const std::vector<Record::TraceEntry> quads = Record::TraceOf("PlatSprite::QueueQuadRotated");
    ASSERT_FALSE(quads.empty());
    // The dialog has to be the last quad queued, or another picture would be drawn over it.
    EXPECT_EQ(quads.back().handle, scene.pictures[kPictureDialog].sprite);
    const std::vector<double> dialog = {250, 200, 300, 200, 32767.0, 0, 0, 300, 200, double(0xC8FFFFFFu), 0, 1};
    EXPECT_EQ(quads.back().args, dialog);

    Press(scene, kKeyRight);
    EXPECT_EQ(SelectedCharacter, 1) << "directions do nothing while the dialog shows";
    EXPECT_EQ(scene.inputDelay, kInputDelayCap);

    const FrameResult r = Press(scene, kKeyX);
    // With X still down, a second cancel in the same frame would return 3, as it does while
    // choosing. Two results of 1 show that the key closed the dialog and did nothing more.
    EXPECT_EQ(r.first, 1);
    EXPECT_EQ(r.second, 1);
    EXPECT_EQ(scene.selectState, kSelectChoosing);
    EXPECT_FALSE(AnySound());
}

TEST_F(CharacterSelectTest, ConfirmFadesOutWithFallingVolumeThenLeaves) {
    CharacterSelectScene scene;
    RunFrame(scene);
    // The first press opens the dialog and the second confirms in it.
    Press(scene, kKeyZ);
    Press(scene, kKeyZ);
    ASSERT_EQ(scene.selectState, kSelectDecided);
    EXPECT_EQ(SoundRequest[11], 1);

    Record::ClearTrace();
    Record::SetKey(kKeyLeft, true);  // nothing acts after the decision
    int frames = 0;
    // A step other than 2 lets the loop start.
    FrameResult r{1, 1, 1};
    std::size_t lastFrameStart = 0;
    while (r.step != 2 && frames < 200) {
        // Marks where the current frame begins in the trace; after the loop it points at the frame
        // that left the screen.
        lastFrameStart = Record::Trace().size();
        r = RunFrame(scene);
        ++frames;
    }
    EXPECT_EQ(frames, 44) << "the fade reaches 255 on its 43rd update";
    EXPECT_EQ(r.first, -1);
    EXPECT_EQ(SelectedCharacter, 1);
    const std::vector<Record::TraceEntry>& trace = Record::Trace();
    for (std::size_t i = lastFrameStart; i < trace.size(); ++i) {
        EXPECT_NE(trace[i].op, "Plat3D::BeginScene") << "the leaving frame draws nothing";
    }
    const std::vector<Record::TraceEntry> stops = Record::TraceOf("PlatSound::Stop");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].handle, scene.bgm);

    std::vector<double> volumes;
    for (const Record::TraceEntry& e : Record::TraceOf("PlatSound::SetVolume")) {
        volumes.push_back(e.args.at(0));
    }
    ASSERT_EQ(volumes.size(), 44u);
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        // The volume falls by one on each update, from 100 down to 57 on the 44th.
        EXPECT_EQ(volumes[i], 100.0 - static_cast<double>(i));
    }
    EXPECT_FALSE(PlatSound::IsPlaying(scene.bgm));
}

TEST_F(CharacterSelectTest, CancelWhileChoosingStopsTheMusicAndReturnsThree) {
    CharacterSelectScene scene;
    RunFrame(scene);
    ASSERT_TRUE(PlatSound::IsPlaying(scene.bgm)) << "started on the first frame";
    const FrameResult r = Press(scene, kKeyX);
    // Main tests the second call for cancel; the first, which cancels as
    // well, only for 2.
    EXPECT_EQ(r.first, 3);
    EXPECT_EQ(r.second, 3);
    EXPECT_FALSE(PlatSound::IsPlaying(scene.bgm));
    const std::vector<Record::TraceEntry> stops = Record::TraceOf("PlatSound::Stop");
    ASSERT_FALSE(stops.empty());
    for (const Record::TraceEntry& stop : stops) {
        EXPECT_EQ(stop.handle, scene.bgm);
    }
}

TEST_F(CharacterSelectTest, JoystickButtonsAndAxisWorkToo) {
    CharacterSelectScene scene;
    RunFrame(scene);
    WaitOldPortraitGone(scene);
    WaitReady(scene);
    PadState pad{};
    pad.x = 30000;
    Record::SetJoystick(&pad);
    RunFrame(scene);
    EXPECT_EQ(SelectedCharacter, 2);
    // The pad is centred before each wait, since a stick or button left on would count as input in
    // the waiting frames.
    pad = PadState{};
    Record::SetJoystick(&pad);
    WaitReady(scene);
    pad.buttons[kButtonAccept] = 1;
    Record::SetJoystick(&pad);
    RunFrame(scene);
    EXPECT_EQ(scene.selectState, kSelectDialog);
    pad = PadState{};
    Record::SetJoystick(&pad);
    WaitReady(scene);
    pad.buttons[kButtonCancel] = 1;
    Record::SetJoystick(&pad);
    RunFrame(scene);
    EXPECT_EQ(scene.selectState, kSelectChoosing);
}

TEST_F(CharacterSelectTest, BandsScrollWithoutEnd) {
    CharacterSelectScene scene;
    bool slot9Restarted = false;
    for (int frame = 0; frame < 1700; ++frame) {
        RunFrame(scene);
        for (int slot = 9; slot <= 12; ++slot) {
            if (scene.actors[slot].active == 0) {
                // Cleared by this frame's check: set up again next frame.
                continue;
            }
            ASSERT_EQ(scene.actors[slot].kind, 107);
        }
        if (frame == 802) {
            // The band has started again at -400 and already moved by one in the same frame.
            EXPECT_DOUBLE_EQ(scene.actors[9].x, -400.0 + 1.0);
            slot9Restarted = true;
        }
    }
    // Fails if the loop is ever shortened so far that frame 802 and its check are not reached.
    EXPECT_TRUE(slot9Restarted);
    for (int slot = 9; slot <= 12; ++slot) {
        EXPECT_EQ(scene.actors[slot].kind, 107);
    }
}

}  // namespace
