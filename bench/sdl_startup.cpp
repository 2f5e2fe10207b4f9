// The game executable on the headless drivers with the placeholder assets:
// the time from the process start to its first presented frame, and the
// peak memory of a whole scripted run (title, select, a stage played to its
// game over, the game-over screen with the ranking list), on the software
// renderer and on the OpenGL one (a software GL where there is no GPU). The
// run is the key script of the headless end-to-end test; it takes about
// 23 s of real time, as the game paces itself to 60 frames per second.
// SDL_VIDEODRIVER picks the display (offscreen by default).
#include <benchmark/benchmark.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "platform/core/core.h"
#include "platform/platform.h"
#include "tests/game/e2e_sdl_script.h"

bool Init() { return true; }
bool HandleMessage(std::uint32_t, std::uint32_t, std::int32_t) { return true; }
std::uint32_t Main(std::uint32_t, std::uint32_t) { return 0; }

namespace {

double NowSeconds() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string BuildFolder() {
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
    const std::string bench = path.substr(0, path.rfind('/'));
    return bench.substr(0, bench.rfind('/'));
}

// A folder holding stg and the placeholder assets, made once.
const std::string& GameFolder() {
    static std::string folder;
    if (folder.empty()) {
        const std::string build = BuildFolder();
        folder = build + "/bench/sdl-startup-game";
        const std::string command = "mkdir -p '" + folder + "/shots' && cp '" + build + "/stg' '" + folder +
                                    "/stg' && '" + build + "/tools/stg_assets' '" + folder + "' >/dev/null";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "could not set up %s\n", folder.c_str());
        }
        std::ofstream keys(folder + "/keys.txt");
        for (const E2eScript::KeyEvent& k : E2eScript::Keys()) {
            keys << k.frame << ' ' << k.key << ' ' << (k.down ? "down" : "up") << '\n';
        }
    }
    return folder;
}

const char* const kRenderers[] = {"software", "opengl"};

// Runs stg on the renderer with the extra environment; its resource use
// through wait4.
bool RunGame(const char* renderer, const std::string& environment, rusage* usage) {
    const std::string& game = GameFolder();
    const char* video = std::getenv("SDL_VIDEODRIVER");
    const std::string command = "cd / && XDG_RUNTIME_DIR='" + game + "' SDL_VIDEODRIVER=" +
                                (video != nullptr ? video : "offscreen") + " SDL_RENDER_DRIVER=" + renderer +
                                " SDL_AUDIODRIVER=dummy " + environment + " exec '" + game +
                                "/stg' >/dev/null 2>&1";
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    return pid > 0 && wait4(pid, &status, 0, usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The first frame's picture is saved just before it is presented, so the
// file's time is the time of the first present (less the few ms of writing).
void BM_SdlStartToFirstPresent(benchmark::State& state) {
    const std::string shot = GameFolder() + "/shots/frame1.png";
    double total = 0.0;
    double wholeProcess = 0.0;
    for (auto _ : state) {
        std::remove(shot.c_str());
        rusage usage{};
        const double start = NowSeconds();
        if (!RunGame(kRenderers[state.range(0)], "STG_TEST_FRAMES=1 STG_TEST_SHOTS='" + GameFolder() + "/shots:1'",
                     &usage)) {
            state.SkipWithError("stg did not run");
            return;
        }
        wholeProcess += NowSeconds() - start;
        struct stat info {};
        if (stat(shot.c_str(), &info) != 0) {
            state.SkipWithError("no first frame");
            return;
        }
        const double presented = static_cast<double>(info.st_mtim.tv_sec) + info.st_mtim.tv_nsec * 1e-9;
        total += presented - start;
        state.SetIterationTime(presented - start);
    }
    state.counters["first_present_ms"] = total * 1e3 / static_cast<double>(state.iterations());
    state.counters["start_to_exit_ms"] = wholeProcess * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SdlStartToFirstPresent)
    ->ArgName("renderer")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

void BM_SdlWholeRunPeakMemory(benchmark::State& state) {
    for (auto _ : state) {
        rusage usage{};
        if (!RunGame(kRenderers[state.range(0)],
                     "STG_TEST_FRAMES=" + std::to_string(E2eScript::kLastFrame) + " STG_TEST_KEYS='" + GameFolder() +
                         "/keys.txt'",
                     &usage)) {
            state.SkipWithError("stg did not run");
            return;
        }
        state.counters["peak_resident_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
        state.counters["frames"] = E2eScript::kLastFrame;
    }
}
BENCHMARK(BM_SdlWholeRunPeakMemory)->ArgName("renderer")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
