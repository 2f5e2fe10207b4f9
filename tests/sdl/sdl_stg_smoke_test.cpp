// The game executable itself on the headless drivers: it starts, shows the
// title for a few hundred frames, ends through the frame-limit hook and
// leaves an empty leak report; a second copy started beside it is refused
// without touching its files; with no window it exits as a failure.
#include <limits.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "tests/sdl/sdl_fixture.h"

namespace {

using sdltest::BuildFolder;
using sdltest::RunCommand;

bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

TEST(SdlStgSmoke, TitleRunsHeadlessAndExitsCleanly) {
    std::string build = BuildFolder();
    std::string stg = build + "/stg";
    ASSERT_TRUE(Exists(stg)) << "build the stg target first: " << stg;
    std::string game = sdltest::EnterTempFolder("sdl_stg_smoke");
    ASSERT_EQ(RunCommand("cp '" + stg + "' '" + game + "/stg'"), 0);
    std::string assets = build + "/tools/stg_assets";
    if (Exists(assets)) {
        ASSERT_EQ(RunCommand("'" + assets + "' '" + game + "' >/dev/null"), 0);
    } else {
        // Without the placeholder generator the title still runs: every
        // missing picture and stream is the invalid handle.
        std::fprintf(stderr, "no %s: running without pictures\n", assets.c_str());
    }
    // Its own lock folder, so that a game running on this machine does not
    // refuse the test's copy.
    std::string env = "XDG_RUNTIME_DIR='" + game + "' SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy "
                      "STG_TEST_FRAMES=300 STG_TEST_SHOTS='" + game + "/shots:1,200' ";
    int code = RunCommand("cd / && " + env + "timeout 60 '" + game + "/stg' >'" + game + "/out.txt' 2>&1");
    EXPECT_EQ(code, 0) << sdltest::ReadBytes(game + "/out.txt");
    EXPECT_TRUE(Exists(game + "/shots/frame200.png")) << "the 200th frame was presented";
    std::string log = sdltest::ReadBytes(game + "/debug.html");
    ASSERT_FALSE(log.empty()) << "debug.html beside the program";
    std::size_t leaks = log.find("<ul class=\"leaks\">");
    ASSERT_NE(leaks, std::string::npos) << "the leak report was written at shutdown";
    std::string report = log.substr(leaks, log.find("</ul>", leaks) - leaks);
    EXPECT_EQ(report.find("<li"), std::string::npos) << report;
}

// A desktop that gives the game no window (here a video driver SDL does
// not have): the run says why on stderr and in its log and exits non-zero.
TEST(SdlStgSmoke, NoWindowEndsAsAFailure) {
    std::string stg = BuildFolder() + "/stg";
    ASSERT_TRUE(Exists(stg)) << "build the stg target first: " << stg;
    std::string game = sdltest::EnterTempFolder("sdl_stg_no_window");
    ASSERT_EQ(RunCommand("cp '" + stg + "' '" + game + "/stg'"), 0);
    std::string env = "XDG_RUNTIME_DIR='" + game + "' SDL_VIDEODRIVER=no_such_driver SDL_AUDIODRIVER=dummy ";
    int code = RunCommand("cd / && " + env + "timeout 60 '" + game + "/stg' 2>'" + game + "/err.txt'");
    std::string err = sdltest::ReadBytes(game + "/err.txt");
    EXPECT_NE(code, 0) << err;
    EXPECT_NE(err.find("not started: the devices could not start"), std::string::npos) << err;
    EXPECT_NE(sdltest::ReadBytes(game + "/debug.html").find("the devices could not start"), std::string::npos);
}

// Two copies from one folder: the first runs the title for a few seconds,
// the second starts meanwhile, says why it stops on stderr, exits non-zero
// and leaves the first one's log as it was.
TEST(SdlStgSmoke, SecondCopyIsRefusedAndWritesNothing) {
    std::string stg = BuildFolder() + "/stg";
    ASSERT_TRUE(Exists(stg)) << "build the stg target first: " << stg;
    std::string game = sdltest::EnterTempFolder("sdl_stg_copies");
    ASSERT_EQ(RunCommand("cp '" + stg + "' '" + game + "/stg'"), 0);
    std::string env = "XDG_RUNTIME_DIR='" + game + "' SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software "
                      "SDL_AUDIODRIVER=dummy ";
    std::thread first([&] {
        EXPECT_EQ(RunCommand("cd / && " + env + "STG_TEST_FRAMES=360 timeout 60 '" + game + "/stg' >'" + game +
                             "/first.txt' 2>&1"),
                  0);
    });
    std::string log;
    for (int i = 0; i < 200 && log.find("devices started") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        log = sdltest::ReadBytes(game + "/debug.html");
    }
    ASSERT_NE(log.find("devices started"), std::string::npos) << "the first copy runs";
    int second = RunCommand("cd / && " + env + "STG_TEST_FRAMES=10 timeout 60 '" + game + "/stg' >'" + game +
                            "/second.txt' 2>'" + game + "/second-err.txt'");
    std::string after = sdltest::ReadBytes(game + "/debug.html");
    first.join();
    EXPECT_NE(second, 0);
    EXPECT_NE(sdltest::ReadBytes(game + "/second-err.txt").find("another copy is running"), std::string::npos)
        << sdltest::ReadBytes(game + "/second-err.txt");
    EXPECT_EQ(after.compare(0, log.size(), log), 0) << "the running copy's log was not truncated";
    std::string final = sdltest::ReadBytes(game + "/debug.html");
    EXPECT_NE(final.find("<ul class=\"leaks\">"), std::string::npos) << "the first copy ended normally";
}

}  // namespace
