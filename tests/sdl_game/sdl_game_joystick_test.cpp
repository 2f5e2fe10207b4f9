// The whole game on the SDL device with SDL's virtual joysticks plugged in
// while it runs: a device without axes, attached first, is passed over;
// the pad alone takes the game from the title into the stage; unplugged in
// the middle of the stage, the keyboard takes over, and plugged back in,
// the pad again.
#include <SDL.h>

#include <cstddef>
#include <map>

#include "common/globals.h"
#include "stage/stage_scene.h"
#include "stage/stage_tables.h"
#include "tests/game/e2e_sdl_script.h"
#include "tests/sdl_game/sdl_game_fixture.h"

namespace {

constexpr int kStageFrame = E2eScript::kStageFirstFrame;
constexpr int kPadUpFrom = 204;       // stage step 61: the craft is on the field
constexpr int kPadUpTo = 224;
constexpr int kKeyLeftFrom = 230;     // scripted Left held, unheard while the pad is in
constexpr int kUnplugFrame = 245;
constexpr int kKeyLeftTo = 265;
constexpr int kPlugBackFrame = 270;
constexpr int kKeyRightFrom = 272;    // scripted Right held, unheard again
constexpr int kPadRightFrom = 290;
constexpr int kLastFrame = 310;

struct Run {
    int shelf = -1;  // the device without axes
    int pad = -1;
    SDL_Joystick* padJoystick = nullptr;
    std::map<int, int> scene;  // at each presented frame's first poll
    std::map<int, double> x;
    std::map<int, double> y;
};

Run gRun;

void AttachPad() {
    gRun.pad = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 16, 0);
    gRun.padJoystick = SDL_JoystickOpen(gRun.pad);
}

void DetachPad() {
    SDL_JoystickClose(gRun.padJoystick);
    gRun.padJoystick = nullptr;
    SDL_JoystickDetachVirtual(gRun.pad);
}

// The pad's state for this frame: the select screen's keys of the
// keyboard run (tests/game/e2e_sdl_script.h) as buttons and the x axis.
void PadFor(int frame) {
    if (gRun.padJoystick == nullptr) {
        return;
    }
    const bool accept = frame == 14 || frame == 24 || frame == 69 || frame == 99;
    SDL_JoystickSetVirtualButton(gRun.padJoystick, 0, accept ? SDL_PRESSED : SDL_RELEASED);
    Sint16 x = frame == 39 ? -32768 : 0;
    if (frame >= kPadRightFrom) {
        x = 32767;
    }
    SDL_JoystickSetVirtualAxis(gRun.padJoystick, 0, x);
    SDL_JoystickSetVirtualAxis(gRun.padJoystick, 1, frame >= kPadUpFrom && frame < kPadUpTo ? -32768 : 0);
}

void OnPoll(int frame) {
    if (gRun.shelf < 0) {
        gRun.shelf = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 0, 4, 0);
        AttachPad();
    }
    if (frame == kUnplugFrame && gRun.padJoystick != nullptr) {
        DetachPad();
    }
    if (frame == kPlugBackFrame && gRun.padJoystick == nullptr) {
        AttachPad();
    }
    PadFor(frame);
    if (gRun.scene.count(frame) == 0) {
        gRun.scene[frame] = CurrentScene;
        if (CurrentScene == kSceneStage) {
            const char* status = reinterpret_cast<const char*>(CurrentStatus);
            const StageScene& stage = *reinterpret_cast<const StageScene*>(status - offsetof(StageScene, status));
            gRun.x[frame] = stage.player.x;
            gRun.y[frame] = stage.player.y;
        }
    }
}

TEST(SdlGameJoystick, PadAloneThenKeyboardWhenUnpluggedThenPadAgain) {
    const std::string folder = sdlgame::EnterGameFolder("sdl_game_joystick");
    ASSERT_FALSE(folder.empty());
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    const std::string keys = std::to_string(kKeyLeftFrom) + " 203 down\n" + std::to_string(kKeyLeftTo) + " 203 up\n" +
                             std::to_string(kKeyRightFrom) + " 205 down\n";
    std::FILE* f = std::fopen("keys.txt", "w");
    ASSERT_NE(f, nullptr);
    std::fputs(keys.c_str(), f);
    std::fclose(f);
    setenv("STG_TEST_KEYS", (folder + "/keys.txt").c_str(), 1);
    setenv("STG_TEST_FRAMES", std::to_string(kLastFrame).c_str(), 1);
    SdlDevice::SetPollHook(&OnPoll);
    EXPECT_EQ(PlatRunGame(0, nullptr), 0);
    SdlDevice::SetPollHook(nullptr);
    unsetenv("STG_TEST_KEYS");
    unsetenv("STG_TEST_FRAMES");

    ASSERT_GE(gRun.shelf, 0) << SDL_GetError();
    EXPECT_EQ(gRun.scene[30], kSceneCharacterSelect) << "the pad started the game at the title";
    ASSERT_EQ(gRun.scene[kStageFrame + 5], kSceneStage) << "the pad chose and confirmed a character";
    EXPECT_EQ(SelectedCharacter, 3) << "one push left on the pad";
    EXPECT_LT(gRun.y[kPadUpTo + 2], gRun.y[kPadUpFrom] - 20) << "the pad moved the craft up";
    EXPECT_EQ(gRun.x[kUnplugFrame - 1], gRun.x[kKeyLeftFrom]) << "the keyboard is off while the pad is in";
    EXPECT_LT(gRun.x[kKeyLeftTo], gRun.x[kUnplugFrame] - 20) << "unplugged: the keyboard moves the craft";
    EXPECT_EQ(gRun.x[kPadRightFrom], gRun.x[kKeyRightFrom + 1]) << "plugged back: the keyboard is off again";
    EXPECT_GT(gRun.x[kLastFrame - 2], gRun.x[kPadRightFrom + 1] + 20) << "and the pad moves the craft";
}

}  // namespace
