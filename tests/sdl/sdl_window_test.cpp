// The window and its hooks: a second copy is refused, the title carries the
// app name, the cursor is hidden, the frame limit ends the message pump, the
// picture hook writes PNG files of the frame in any window size, the
// picture is letterboxed into a window of another shape, the start-up steps
// show before the first frame, and an inactive window holds the pump.
#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>

#include <chrono>
#include <thread>

#include "tests/sdl/sdl_fixture.h"

namespace {

class SdlWindow : public ::testing::Test {
protected:
    void SetUp() override {
        sdltest::UseHeadlessDrivers();
        folder_ = sdltest::EnterTempFolder("sdl_window");
        setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    }
    void TearDown() override {
        sdltest::StopPlatform();
        unsetenv("STG_TEST_FRAMES");
        unsetenv("STG_TEST_SHOTS");
    }
    std::string folder_;
};

TEST_F(SdlWindow, SecondCopyIsRefused) {
    std::string name = "stg-test-lock-" + std::to_string(getpid());
    int fd = open((folder_ + "/" + name + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    sdltest::WriteBytes("debug.html", "the running copy's log");
    Plat::SetAppName(name.c_str());
    Plat::SetScreenMode(800, 600, 1);
    Plat::SetLogName("debug");
    EXPECT_FALSE(Core::ClaimSingleCopy());
    EXPECT_FALSE(Plat::StartDevices()) << "another copy holds the lock";
    sdltest::StopPlatform();
    EXPECT_EQ(sdltest::ReadBytes("debug.html"), "the running copy's log") << "the refused copy left the log alone";
    flock(fd, LOCK_UN);
    close(fd);
    Plat::SetAppName(name.c_str());
    Plat::SetScreenMode(800, 600, 1);
    EXPECT_TRUE(Plat::StartDevices());
}

TEST_F(SdlWindow, TitleCursorAndSize) {
    // "ＳＴＧ" in CP932, as the game names itself.
    Plat::SetAppName("\x82\x72\x82\x73\x82\x66");
    Plat::SetScreenMode(800, 600, 1);
    ASSERT_TRUE(Plat::StartDevices());
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(std::string(SDL_GetWindowTitle(window)).rfind("ＳＴＧ", 0), 0u) << SDL_GetWindowTitle(window);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    sdltest::Frame f = sdltest::ReadFrame();
    EXPECT_EQ(f.width, 800);
    EXPECT_EQ(f.height, 600);
}

TEST_F(SdlWindow, FrameLimitEndsThePumpAndShotsAreSaved) {
    setenv("STG_TEST_FRAMES", "3", 1);
    setenv("STG_TEST_SHOTS", (folder_ + "/shots:2").c_str(), 1);
    ASSERT_TRUE(sdltest::StartPlatform("frames"));
    int frames = 0;
    while (Plat::PumpMessages(0) && frames < 10) {
        Plat3D::Clear(3, 0xFF00FF00u, 1.0f, 0);
        Plat3D::Present(0);
        ++frames;
    }
    EXPECT_EQ(frames, 3);
    sdltest::Frame shot;
    std::string error;
    ASSERT_TRUE(sdltest::LoadPng(folder_ + "/shots/frame2.png", &shot, &error)) << error;
    EXPECT_EQ(shot.width, 800);
    EXPECT_EQ(shot.height, 600);
    EXPECT_EQ(shot.At(400, 300), 0x00FF00u);
    EXPECT_TRUE(sdltest::ReadBytes(folder_ + "/shots/frame1.png").empty());
}

// Seeded from the time of day in nanoseconds: two starts a moment apart
// draw different numbers.
TEST_F(SdlWindow, EachStartSeedsRandDifferently) {
    ASSERT_TRUE(sdltest::StartPlatform("seed"));
    const int first[3] = {std::rand(), std::rand(), std::rand()};
    sdltest::StopPlatform();
    ASSERT_TRUE(sdltest::StartPlatform("seed"));
    const int second[3] = {std::rand(), std::rand(), std::rand()};
    EXPECT_FALSE(first[0] == second[0] && first[1] == second[1] && first[2] == second[2]);
}

// What the last Present put in the window.
sdltest::Frame WindowPixels() {
    sdltest::Frame f;
    EXPECT_TRUE(SdlDevice::ShownPixels(&f.pixels, &f.width, &f.height)) << "a frame was presented";
    return f;
}

// Columns of row y that are neither of the two colours.
int MixedPixels(const sdltest::Frame& f, int y, std::uint32_t a, std::uint32_t b) {
    int mixed = 0;
    for (int x = 0; x < f.width; ++x) {
        mixed += (f.At(x, y) != a && f.At(x, y) != b) ? 1 : 0;
    }
    return mixed;
}

// On the software renderer and, where it can start, the OpenGL one (a
// software GL without a GPU), which is what SDL picks on most machines.
class SdlWindowOnRenderer : public SdlWindow, public ::testing::WithParamInterface<const char*> {};

TEST_P(SdlWindowOnRenderer, PictureIsLetterboxedSharpAtWholeScalesAndTheShotIsTheFrame) {
#ifdef __SANITIZE_ADDRESS__
    // Mesa's GL driver is unloaded at exit with allocations of its own that
    // the leak checker then counts as the test's.
    if (std::string(GetParam()) == "opengl") {
        GTEST_SKIP() << "the GL driver under the address sanitizer";
    }
#endif
    setenv("SDL_RENDER_DRIVER", GetParam(), 1);
    setenv("STG_TEST_SHOTS", (folder_ + "/shots:1,2").c_str(), 1);
    SdlDevice::KeepShownPixels(true);
    // The headless GL draws into a surface of the window's first size, so
    // there the window starts full screen on the headless display, 1024x768.
    const bool gl = std::string(GetParam()) == "opengl";
    ASSERT_TRUE(sdltest::StartPlatform("letterbox", !gl));
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(SDL_GetRenderer(SdlDevice::Window()), &info);
    if (std::string(info.name) != GetParam()) {
        GTEST_SKIP() << "no " << GetParam() << " renderer here";
    }
    sdltest::WriteSolidBmp("tex/white.bmp", 8, 8, 0xFFFFFF);
    PlatHandle white = PlatTexture::CreateFromFile("tex\\white.bmp", 0, 0);
    PlatHandle sprite = PlatSprite::Create(8, 1, 0);
    PlatSprite::SetTexture(sprite, 0, white);
    SDL_Window* window = SdlDevice::Window();
    struct Case {
        int w, h;
        SDL_Rect picture;  // where the 800x600 picture lands
        bool sharp;
    };
    const std::vector<Case> cases =
        gl ? std::vector<Case>{{1024, 768, {0, 0, 1024, 768}, false}, {1024, 768, {0, 0, 1024, 768}, false}}
           : std::vector<Case>{{1920, 1080, {240, 0, 1440, 1080}, false}, {1600, 1200, {0, 0, 1600, 1200}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        if (!gl) {
            SDL_SetWindowSize(window, c.w, c.h);
        }
        // Blue, with white columns one pixel wide every other pixel.
        Plat3D::Clear(3, 0xFF0000FFu, 1.0f, 0);
        Plat3D::BeginScene();
        for (int x = 0; x < 800; x += 2) {
            PlatSprite::ClearQueue(sprite);
            PlatSprite::QueueQuad(sprite, {static_cast<float>(x), 0, 1, 600}, 32767.0f, {0, 0, 8, 8}, 0xFFFFFFFFu, 1);
            PlatSprite::FlushQueue(sprite);
            PlatSprite::Render(sprite);
        }
        Plat3D::EndScene();
        Plat3D::Present(0);
        sdltest::Frame shown = WindowPixels();
        ASSERT_EQ(shown.width, c.w);
        ASSERT_EQ(shown.height, c.h);
        const int midY = c.h / 2;
        if (c.picture.x > 0) {
            EXPECT_EQ(shown.At(c.picture.x - 1, midY), 0x000000u) << "black bar on the left";
            EXPECT_EQ(shown.At(c.picture.x + c.picture.w, midY), 0x000000u) << "black bar on the right";
        }
        EXPECT_NE(shown.At(c.picture.x, midY), 0x000000u) << "the picture starts at its left edge";
        EXPECT_NE(shown.At(c.picture.x + c.picture.w - 1, midY), 0x000000u);
        int mixed = MixedPixels(shown, midY, 0xFFFFFFu, 0x0000FFu) - (c.w - c.picture.w);
        if (c.sharp) {
            EXPECT_EQ(mixed, 0) << "nearest at a whole-number scale";
        } else {
            EXPECT_GT(mixed, c.picture.w / 4) << "smoothed at 1.8";
        }
    }
    for (const char* name : {"frame1.png", "frame2.png"}) {
        sdltest::Frame shot;
        std::string error;
        ASSERT_TRUE(sdltest::LoadPng(folder_ + "/shots/" + name, &shot, &error)) << error;
        EXPECT_EQ(shot.width, 800) << name;
        EXPECT_EQ(shot.height, 600) << name;
        EXPECT_EQ(shot.At(0, 300), 0xFFFFFFu) << name;
        EXPECT_EQ(shot.At(1, 300), 0x0000FFu) << name;
        EXPECT_EQ(MixedPixels(shot, 300, 0xFFFFFFu, 0x0000FFu), 0) << name;
    }
    PlatSprite::Release(sprite);
    PlatTexture::Release(white);
}

INSTANTIATE_TEST_SUITE_P(Renderers, SdlWindowOnRenderer, ::testing::Values("software", "opengl"));

TEST_F(SdlWindow, StartupStepsShowBeforeTheFirstFrameOnly) {
    Plat::ShowStartupSteps(1);
    SdlDevice::KeepShownPixels(true);
    ASSERT_TRUE(sdltest::StartPlatform("steps"));
    // "graphics started" and the other device lines, at the top left.
    sdltest::Frame shown = WindowPixels();
    int lit = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 200; ++x) {
            lit += shown.At(x, y) != 0 ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 100) << "the first step is on the window";
    sdltest::SaveOnFailure(shown, "startup_steps");
    EXPECT_EQ(sdltest::ReadFrame().pixels, std::vector<std::uint32_t>(800 * 600, 0xFF000000u))
        << "the game's picture stays black";
    Plat3D::Present(0);
    shown = WindowPixels();
    EXPECT_EQ(std::count(shown.pixels.begin(), shown.pixels.end(), shown.pixels[0]),
              static_cast<std::ptrdiff_t>(shown.pixels.size()))
        << "the first frame shows no steps";
}

TEST_F(SdlWindow, InactiveWindowHoldsThePump) {
    ASSERT_TRUE(sdltest::StartPlatform("inactive"));
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&lost);
    std::thread back([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        SDL_Event gained{};
        gained.type = SDL_WINDOWEVENT;
        gained.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        SDL_PushEvent(&gained);
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(Plat::PumpMessages(0));
    auto held = std::chrono::steady_clock::now() - start;
    back.join();
    EXPECT_GE(held, std::chrono::milliseconds(150)) << "no frame while the window is inactive";
}

}  // namespace
