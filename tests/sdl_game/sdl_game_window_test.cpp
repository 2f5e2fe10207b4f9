// The title, the character select and the stage shown in a 1920x1080 window,
// as on a full-HD screen: the 800x600 picture fills the height, 1.8 times
// its size, between black bars, smoothed; wherever the frame is flat the
// window shows the frame's own colour. The frames and the windows are kept
// as PNG files for a person to look at.
#include <cstdlib>

#include "flow/scenes/character_select.h"
#include "flow/scenes/title.h"
#include "stage/stage_scene.h"
#include "tests/sdl_game/sdl_game_fixture.h"

namespace {

using sdlgame::Picture;

constexpr int kWindowW = 1920;
constexpr int kWindowH = 1080;
constexpr int kShownX = 240;  // (1920 - 1440) / 2
constexpr int kShownW = 1440;

// A frame pixel whose neighbours all have its colour: smoothing keeps it.
bool Flat(const Picture& p, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (p.At(x + dx, y + dy) != p.At(x, y)) {
                return false;
            }
        }
    }
    return true;
}

bool Near(std::uint32_t a, std::uint32_t b) {
    for (int shift : {16, 8, 0}) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2) {
            return false;
        }
    }
    return true;
}

// Presents the frame just drawn and checks the window against it.
void ExpectShownInTheWindow(const Picture& frame, const std::string& folder, const std::string& name) {
    Plat3D::Present(0);
    Picture shown;
    ASSERT_TRUE(SdlDevice::ShownPixels(&shown.pixels, &shown.width, &shown.height));
    ASSERT_EQ(shown.width, kWindowW);
    ASSERT_EQ(shown.height, kWindowH);
    sdlgame::KeepPicture(frame, folder, name + "_frame");
    sdlgame::KeepPicture(shown, folder, name + "_window_1920x1080");
    int barsLit = 0;
    for (int y = 0; y < kWindowH; y += 7) {
        for (int x : {0, kShownX - 1, kShownX + kShownW, kWindowW - 1}) {
            barsLit += shown.At(x, y) != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(barsLit, 0) << name << ": the bars beside the picture are black";
    int flat = 0;
    int wrong = 0;
    for (int y = 1; y < 599; y += 5) {
        for (int x = 1; x < 799; x += 5) {
            if (!Flat(frame, x, y)) {
                continue;
            }
            ++flat;
            // The centre of frame pixel (x, y) in the window.
            const int wx = kShownX + (2 * x + 1) * 9 / 10;
            const int wy = (2 * y + 1) * 9 / 10;
            wrong += Near(shown.At(wx, wy), frame.At(x, y)) ? 0 : 1;
        }
    }
    EXPECT_GT(flat, 1000) << name << ": the frame has flat parts";
    EXPECT_EQ(wrong, 0) << name << ": flat parts of the frame keep their colour in the window";
}

class SdlGameWindow : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = sdlgame::EnterGameFolder("sdl_game_window");
        ASSERT_FALSE(folder_.empty());
        SdlDevice::KeepShownPixels(true);
        ASSERT_TRUE(sdlgame::StartGame(folder_));
        SDL_SetWindowSize(SdlDevice::Window(), kWindowW, kWindowH);
    }
    void TearDown() override { sdlgame::StopGame(folder_); }
    std::string folder_;
};

// The frame a scene draws after running the given number of frames.
template <typename Scene>
Picture FrameAfter(Scene* scene, int frames) {
    for (int f = 1; f <= frames; ++f) {
        sdlgame::BeginFrame();
        scene->Step();
    }
    return sdlgame::TakePicture(frames);
}

TEST_F(SdlGameWindow, TitleSelectAndStageFillTheHeightOfAFullHdWindow) {
    std::srand(1);
    auto* title = new TitleScene();
    ExpectShownInTheWindow(FrameAfter(title, 90), folder_, "title");
    delete title;
    auto* select = new CharacterSelectScene();
    ExpectShownInTheWindow(FrameAfter(select, 60), folder_, "select");
    delete select;
    auto* stage = new StageScene();
    ExpectShownInTheWindow(FrameAfter(stage, 600), folder_, "stage");
    delete stage;
}

}  // namespace
