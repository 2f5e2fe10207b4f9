// The program's start on the record device with the placeholder assets:
// from the process entry (Init, the devices, the sound effects, the six
// scene objects with every picture decoded) to the first presented frame.
// And the peak memory of a whole run of the program through the title, the
// select screen, a stage lost and the game-over screen, with the device's
// trace off.
#include <benchmark/benchmark.h>
#include <limits.h>
#include <sys/resource.h>
#include <unistd.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/globals.h"
#include "platform/core/core.h"
#include "platform/platform.h"
#include "platform/record/record.h"
#include "stage/stage_status.h"
#include "stage/stage_tables.h"

namespace {

double NowSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The placeholder assets, made once beside the benchmark's own folder.
std::string AssetFolder() {
    static std::string folder;
    if (folder.empty()) {
        char self[PATH_MAX] = {};
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        std::string bench(self, n > 0 ? static_cast<std::size_t>(n) : 0);
        bench = bench.substr(0, bench.rfind('/'));
        const std::string build = bench.substr(0, bench.rfind('/'));
        folder = bench + "/startup-assets";
        const std::string command = "'" + build + "/tools/stg_assets' '" + folder + "' >/dev/null";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "could not make the placeholder assets with %s\n", command.c_str());
        }
        if (chdir(folder.c_str()) != 0) {
            std::fprintf(stderr, "cannot enter %s\n", folder.c_str());
        }
    }
    return folder;
}

void ResetGame() {
    Record::Reset();
    Record::SetTracing(false);
    Record::SetFileRoot(AssetFolder());
    CurrentScene = kSceneTitle;
    SelectedCharacter = 1;
    LastScore = 0;
}

void BM_StartToFirstPresent(benchmark::State& state) {
    double total = 0.0;
    for (auto _ : state) {
        ResetGame();
        double start = NowSeconds();
        double firstPresent = 0.0;
        // The hook runs in the pump right before the first frame's wait and
        // present.
        Record::SetFrameHook([&](int frame) {
            if (frame == 0) {
                firstPresent = NowSeconds();
            }
        });
        Record::EndAfterFrames(1);
        start = NowSeconds();
        PlatRunGame(0, nullptr);
        const double s = firstPresent - start;
        total += s;
        state.SetIterationTime(s);
    }
    state.counters["ms"] = total * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StartToFirstPresent)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// Through the screens on the keys, the stage lost when its gauge runs out
// on its own, back to the title.
void BM_WholeRunPeakMemory(benchmark::State& state) {
    for (auto _ : state) {
        ResetGame();
        int entered = 0;
        int scene = -1;
        Record::SetFrameHook([&](int frame) {
            if (CurrentScene != scene) {
                scene = CurrentScene;
                entered = frame;
            }
            const int step = frame - entered;
            bool z = false;
            switch (scene) {
                case kSceneTitle: z = step == 13; break;
                case kSceneTitleTransition: z = step == 9; break;
                case kSceneCharacterSelect: z = step == 44 || step == 74; break;
                case kSceneStage: z = step % 2 == 0; break;
                case kSceneGameOver: z = step % 12 == 10; break;
                default: break;
            }
            Record::SetKey(44, z);
            if (scene == kSceneTitle && frame > 100) {
                Record::PostQuit();
            }
        });
        Record::EndAfterFrames(60000);
        PlatRunGame(0, nullptr);
        state.counters["frames"] = Record::FramesRun();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_resident_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_WholeRunPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
