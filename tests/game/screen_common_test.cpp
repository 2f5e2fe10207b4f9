/*
 * Checks the input and drawing helpers shared by the title, select, ending and game-over screens,
 * reading recorded platform calls instead of a real device. The parameterised cases hold accept,
 * release it and hold it again, then count frames until the screen acts; a closure per screen
 * hides how it is stepped and how its action shows. Other cases feed keys or a pad straight to the
 * helpers, or replay the trace to see which quad each render showed.
 */
#include "flow/scenes/screen_common.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/globals.h"
#include "flow/scenes/character_select.h"
#include "flow/scenes/ending.h"
#include "flow/scenes/game_over.h"
#include "flow/scenes/title.h"
#include "flow/scenes/title_transition.h"
#include "platform/record/record.h"
#include "tests/game/late_renders.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

// The game-over screen reads and writes "Quorbent" in the current
// directory, so every test here runs in a folder of its own.
class ScreenTest : public ::testing::Test {
protected:
    // LastScore, SelectedCharacter and SoundRequest are globals, so values left by an earlier test
    // in the same process would carry over. The game-over case depends on LastScore being 0.
    void SetUp() override {
        Record::Reset();
        inFolder_.emplace(folder_.Path());
        LastScore = 0;
        SelectedCharacter = 1;
        for (std::uint8_t& flag : SoundRequest) {
            flag = 0;
        }
    }
    void TearDown() override { inFolder_.reset(); }

    TestSupport::TempFolder folder_{"screens"};
    std::optional<TestSupport::CurrentFolder> inFolder_;
};

// One frame of a screen as Main runs it; true once the screen has taken its
// accept action.
using FrameRunner = std::function<bool()>;

// make is a factory rather than a ready scene, so the scene is built inside the running test,
// after SetUp has reset the globals. framesAfterRelease counts from 1 at the first frame after the
// release frame: 8 means seven refused frames and action on the eighth.
struct DelayCase {
    const char* what;
    std::function<FrameRunner()> make;
    int framesAfterRelease;
};

// The closure shares ownership of the scene, which keeps it alive after this function returns and
// keeps the lambda copyable, as std::function requires.
FrameRunner TitleFrames() {
    auto scene = std::make_shared<TitleScene>();
    return [scene] { return scene->Step() == 3; };
}
FrameRunner TitleCgFrames() {
    auto scene = std::make_shared<TitleCgScene>();
    return [scene] { return scene->Step() == 2; };
}
FrameRunner EndingFrames() {
    auto scene = std::make_shared<EndingScene>();
    return [scene] { return scene->Step() == 3; };
}
// Two input calls a frame: the delay grows by 2 per frame. Acting is
// opening the confirm dialog.
FrameRunner SelectFrames() {
    auto scene = std::make_shared<CharacterSelectScene>();
    return [scene] {
        // A Step result of 2 drops the first Input call of the frame; the second one runs
        // regardless.
        if (scene->Step() != 2) {
            scene->Input();
        }
        scene->Input();
        return scene->selectState == kSelectDialog;
    };
}
// A score of 0 does not beat the default tenth entry: accept leaves at once.
FrameRunner GameOverFrames() {
    auto scene = std::make_shared<GameOverScene>();
    return [scene] { return scene->Step() == 3; };
}

void HoldAccept(bool down, bool byButton) {
    if (byButton) {
        PadState pad{};
        pad.buttons[kButtonAccept] = down ? 1 : 0;
        Record::SetJoystick(&pad);
    } else {
        Record::SetKey(kKeyZ, down);
    }
}

class InputDelayTest : public ScreenTest,
                       public ::testing::WithParamInterface<std::tuple<DelayCase, bool>> {};

TEST_P(InputDelayTest, AcceptHeldFromBeforeWaitsForReleaseThenTheThreshold) {
    const DelayCase& c = std::get<0>(GetParam());
    const bool byButton = std::get<1>(GetParam());
    FrameRunner frame = c.make();

    HoldAccept(true, byButton);
    // Forty held frames outlast the longest threshold in the table, 28, so a delay that counted
    // while accept was still down would act inside this loop.
    for (int i = 0; i < 40; ++i) {
        ASSERT_FALSE(frame()) << "acted on an accept held from the screen before, frame " << i;
    }
    HoldAccept(false, byButton);
    ASSERT_FALSE(frame()) << "the release frame";
    HoldAccept(true, byButton);
    int acted = 0;
    for (int k = 1; k <= 40 && acted == 0; ++k) {
        if (frame()) {
            acted = k;
        }
    }
    EXPECT_EQ(acted, c.framesAfterRelease);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, InputDelayTest,
    ::testing::Combine(::testing::Values(DelayCase{"Title", TitleFrames, 13}, DelayCase{"TitleCg", TitleCgFrames, 8},
                                         DelayCase{"Ending", EndingFrames, 28},
                                         DelayCase{"Select", SelectFrames, 14},
                                         DelayCase{"GameOver", GameOverFrames, 8}),
                       ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<DelayCase, bool>>& info) {
        return std::string(std::get<0>(info.param).what) + (std::get<1>(info.param) ? "Button" : "Key");
    });

TEST_F(ScreenTest, InputDelayArmsOnReleaseAndStopsAtItsCap) {
    std::int32_t delay = 0;
    PadState pad{};
    Record::SetKey(kKeyZ, true);
    PlatInput::Poll();
    UpdateInputDelay(pad, delay);
    EXPECT_EQ(delay, 0);

    Record::SetKey(kKeyZ, false);
    PlatInput::Poll();
    UpdateInputDelay(pad, delay);
    EXPECT_EQ(delay, 2);

    // Holding accept again keeps the count going once it is armed.
    Record::SetKey(kKeyZ, true);
    PlatInput::Poll();
    // The check inside the loop catches a count that overshoots the cap; the one after it catches
    // a count that stops short.
    for (int i = 0; i < 100; ++i) {
        UpdateInputDelay(pad, delay);
        ASSERT_LE(delay, kInputDelayCap);
    }
    EXPECT_EQ(delay, kInputDelayCap);

    // A button byte other than exactly 0 is not a release.
    delay = 0;
    Record::SetKey(kKeyZ, false);
    PlatInput::Poll();
    // The key is up here, so only the button byte can keep the delay at 0: both have to be
    // released before counting starts.
    pad.buttons[kButtonAccept] = 0x80;
    UpdateInputDelay(pad, delay);
    EXPECT_EQ(delay, 0);
}

TEST_F(ScreenTest, ActionsReadKeysAndButtonsSideBySide) {
    PadState pad{};
    PlatInput::Poll();
    EXPECT_FALSE(AcceptHeld(pad));
    EXPECT_FALSE(CancelHeld(pad));
    EXPECT_FALSE(FinishHeld(pad));
    pad.buttons[0] = 1;
    pad.buttons[1] = 1;
    pad.buttons[2] = 1;
    EXPECT_TRUE(AcceptHeld(pad));
    EXPECT_TRUE(FinishHeld(pad));
    EXPECT_TRUE(CancelHeld(pad));
    pad = PadState{};
    Record::SetKey(kKeyZ, true);
    Record::SetKey(kKeyX, true);
    Record::SetKey(kKeyC, true);
    PlatInput::Poll();
    EXPECT_TRUE(AcceptHeld(pad));
    EXPECT_TRUE(CancelHeld(pad));
    EXPECT_TRUE(FinishHeld(pad));

    // The limit itself is not a push: 21845 is refused and 21846 accepted, mirrored for negative
    // values.
    EXPECT_FALSE(AxisPushedPlus(21845));
    EXPECT_TRUE(AxisPushedPlus(21846));
    EXPECT_FALSE(AxisPushedMinus(-21845));
    EXPECT_TRUE(AxisPushedMinus(-21846));
}

TEST_F(ScreenTest, InputReadCopiesTheJoystickOrZerosWithoutOne) {
    PadState pad{};
    // 40000 does not fit a signed 16-bit value, so a read that narrowed the axis would fail.
    pad.x = 40000;
    pad.buttons[3] = 1;
    Record::SetJoystick(&pad);
    PadState seen{};
    ReadScreenInput(seen);
    EXPECT_EQ(seen.x, 40000);
    EXPECT_EQ(seen.buttons[3], 1);

    Record::SetJoystick(nullptr);
    // seen still holds 40000 and the pressed button from the first read, so the zeros have to be
    // written over them.
    ReadScreenInput(seen);
    EXPECT_EQ(seen.x, 0);
    EXPECT_EQ(seen.buttons[3], 0);
}

TEST_F(ScreenTest, LateBlockRendersLastFramesQuadThenQueuesThisOne) {
    const PlatHandle sprite = PlatSprite::Create(8, 1, 0);
    Record::ClearTrace();
    DrawLate(sprite, {1, 2, 3, 4}, {5, 6, 7, 8}, 0x80FFFFFFu);
    std::vector<std::string> ops;
    for (const Record::TraceEntry& e : Record::Trace()) {
        ops.push_back(e.op);
    }
    // The render comes before the queue is cleared and refilled, so it shows the quad left by the
    // previous call. Rendering after the queueing would remove that lag.
    const std::vector<std::string> want = {"Plat3D::BeginScene",     "PlatSprite::Render",   "Plat3D::EndScene",
                                           "PlatSprite::ClearQueue", "PlatSprite::QueueQuad", "PlatSprite::FlushQueue"};
    EXPECT_EQ(ops, want);
    const std::vector<Record::TraceEntry> quads = Record::TraceOf("PlatSprite::QueueQuad");
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].handle, sprite);
    const std::vector<double> args = {1, 2, 3, 4, 32767.0, 5, 6, 7, 8, double(0x80FFFFFFu), 1};
    EXPECT_EQ(quads[0].args, args);

    std::vector<Shown> shown = Renders();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown[0].any) << "nothing in the first frame";

    // Marks where the second draw starts in the trace. Renders(next) returns only the renders from
    // there on, yet still accounts for quads queued earlier, as the quad expected below came from
    // DrawLate.
    const std::size_t next = Record::Trace().size();
    DrawLateRotated(sprite, {9, 9, 9, 9}, {0, 0, 9, 9}, 0xFFFFFFFFu);
    shown = Renders(next);
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_TRUE(shown[0].any);
    EXPECT_EQ(shown[0].quad[0], 1) << "the previous frame's quad";
    const std::vector<Record::TraceEntry> rotated = Record::TraceOf("PlatSprite::QueueQuadRotated");
    ASSERT_EQ(rotated.size(), 1u);
    EXPECT_EQ(rotated[0].args[10], 0) << "angle 0";
}

TEST_F(ScreenTest, TwoBlocksOnOneSpriteEachRenderTheOthersQuad) {
    const PlatHandle sprite = PlatSprite::Create(8, 1, 0);
    Record::ClearTrace();
    for (int frame = 0; frame < 3; ++frame) {
        DrawLate(sprite, {100, 0, 1, 1}, {0, 0, 1, 1}, kOpaqueWhite);
        DrawLate(sprite, {200, 0, 1, 1}, {0, 0, 1, 1}, kOpaqueWhite);
    }
    const std::vector<Shown> shown = Renders();
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_FALSE(shown[0].any);
    ASSERT_TRUE(shown[1].any);
    EXPECT_EQ(shown[1].quad[0], 100) << "second block shows the first block's quad of this frame";
    // The blocks share the sprite's queue: the first block of the second frame (index 2) shows the
    // 200 left by the first frame, and the second block (index 3) shows the 100 queued just before
    // it.
    for (int i = 2; i < 6; ++i) {
        ASSERT_TRUE(shown[i].any);
        EXPECT_EQ(shown[i].quad[0], i % 2 == 0 ? 200 : 100) << i;
    }
}

}  // namespace
