// Frame pacing of the whole game on the SDL device: the title, the select
// screen and the stage played by the key script of the headless end-to-end
// run, with the placeholder assets, on whatever video driver and renderer
// the environment names (scripts/pacing.sh runs it under Xvfb on the
// software and the OpenGL renderer). Each frame's start is the moment
// Plat::WaitFrame returns, that is when the game's Present is called; the
// counters give the share of the 1,000 intervals after the first second
// that lie within 16.67 +/- 1 ms, the intervals shorter than that (frames
// run ahead) and the longest one.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/sdl/sdl_device.h"
#include "tests/game/e2e_sdl_script.h"

namespace {

constexpr int kSkippedFrames = 60;  // start-up and the first second
constexpr int kMeasuredIntervals = 1000;
constexpr double kPeriodMs = 1000.0 / 60.0;

std::vector<std::chrono::steady_clock::time_point> gFrameStarts;
std::string gRenderer;  // the renderer SDL picked, for the label

void OnCall(const char* op) {
    if (std::strcmp(op, "Plat3D::Present") != 0) {
        return;
    }
    gFrameStarts.push_back(std::chrono::steady_clock::now());
    SDL_RendererInfo info{};
    if (gRenderer.empty() && SDL_GetRendererInfo(SDL_GetRenderer(SDL_GetWindowFromID(1)), &info) == 0) {
        gRenderer = std::string(info.name) + " renderer, " + SDL_GetCurrentVideoDriver() + " video";
    }
}

// A folder with the placeholder assets and the key script; "" on failure.
std::string PrepareGameFolder() {
    const std::string folder = "/tmp/stg-pacing-bench-" + std::to_string(getpid());
    mkdir(folder.c_str(), 0755);
    // The benchmark runs from build/bench/, beside build/tools/.
    const std::filesystem::path build = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    const std::string assets = (build / "tools" / "stg_assets").string();
    if (std::system(("'" + assets + "' '" + folder + "' >/dev/null").c_str()) != 0 || chdir(folder.c_str()) != 0) {
        return "";
    }
    std::ofstream keys(folder + "/keys.txt");
    for (const E2eScript::KeyEvent& k : E2eScript::Keys()) {
        keys << k.frame << ' ' << k.key << ' ' << (k.down ? "down" : "up") << '\n';
    }
    return folder;
}

void BM_GamePacing(benchmark::State& state) {
    const std::string folder = PrepareGameFolder();
    if (folder.empty()) {
        state.SkipWithError("no placeholder assets (build stg_assets)");
        return;
    }
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    setenv("STG_TEST_KEYS", (folder + "/keys.txt").c_str(), 1);
    setenv("STG_TEST_FRAMES", std::to_string(kSkippedFrames + kMeasuredIntervals + 2).c_str(), 1);
    std::vector<double> intervals;
    for (auto _ : state) {
        gFrameStarts.clear();
        SdlDevice::SetCallHook(&OnCall);
        PlatRunGame(0, nullptr);
        SdlDevice::SetCallHook(nullptr);
        Core::Reset();
        for (std::size_t i = kSkippedFrames + 1; i < gFrameStarts.size(); ++i) {
            intervals.push_back(
                std::chrono::duration<double, std::milli>(gFrameStarts[i] - gFrameStarts[i - 1]).count());
        }
    }
    if (intervals.empty()) {
        state.SkipWithError("the game ran no frame");
        return;
    }
    const auto within = std::count_if(intervals.begin(), intervals.end(),
                                      [](double ms) { return ms >= kPeriodMs - 1.0 && ms <= kPeriodMs + 1.0; });
    const auto early = std::count_if(intervals.begin(), intervals.end(),
                                     [](double ms) { return ms < kPeriodMs - 1.0; });
    std::sort(intervals.begin(), intervals.end());
    state.SetLabel(gRenderer);
    state.counters["intervals"] = static_cast<double>(intervals.size());
    state.counters["within_1ms_pct"] = 100.0 * static_cast<double>(within) / static_cast<double>(intervals.size());
    state.counters["early"] = static_cast<double>(early);
    state.counters["median_ms"] = intervals[intervals.size() / 2];
    state.counters["p99_ms"] = intervals[std::min(intervals.size() - 1, intervals.size() * 99 / 100)];
    state.counters["max_ms"] = intervals.back();
}

BENCHMARK(BM_GamePacing)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
