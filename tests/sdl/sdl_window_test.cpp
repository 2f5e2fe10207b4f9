// The window and its hooks: a second copy is refused, the title carries the
// app name, the cursor is hidden, the frame limit ends the message pump, the
// picture hook writes PNG files, and an inactive window holds the pump.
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
    std::string png = sdltest::ReadBytes(folder_ + "/shots/frame2.png");
    ASSERT_GT(png.size(), 800u * 600u * 4u) << "frame 2 saved";
    EXPECT_EQ(png.substr(1, 3), "PNG");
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
