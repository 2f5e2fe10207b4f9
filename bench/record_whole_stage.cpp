// A whole stage on the record device, from its first frame to the end of
// its game over: the craft shoots all the time and sweeps across the field,
// the waves, the first boss and the gauge run their course. Reported as
// frames per second of simulated play. The main figure runs with the
// device's trace off (the game and the platform core); the Traced figure
// keeps it on, as the game's tests run it.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdlib>
#include <memory>

#include "common/globals.h"
#include "platform/record/record.h"
#include "stage/stage_scene.h"

namespace {

// <chrono> does not build with the game's Shift-JIS execution charset.
double NowSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr int kKeyZ = 44;
constexpr int kKeyLeft = 203;
constexpr int kKeyRight = 205;

// Steps one fresh stage until it ends; returns its frames.
int PlayStage(bool tracing) {
    Record::Reset();
    Record::SetTracing(tracing);
    Record::SetTraceLimit(200000);
    SelectedCharacter = 1;
    std::srand(1);
    auto stage = std::make_unique<StageScene>();
    Record::SetKey(kKeyZ, true);
    int frames = 0;
    for (;;) {
        // Two seconds each way.
        const bool left = (frames / 120) % 2 == 0;
        Record::SetKey(kKeyLeft, left);
        Record::SetKey(kKeyRight, !left);
        ++frames;
        const int result = stage->Step();
        for (std::uint8_t& flag : SoundRequest) {
            flag = 0;
        }
        if (tracing) {
            Record::ClearTrace();
        }
        if (result != 0) {
            return frames;
        }
    }
}

void RunStages(benchmark::State& state, bool tracing) {
    double frames = 0.0;
    double seconds = 0.0;
    for (auto _ : state) {
        const double start = NowSeconds();
        frames += PlayStage(tracing);
        const double s = NowSeconds() - start;
        seconds += s;
        state.SetIterationTime(s);
    }
    state.counters["frames_per_stage"] = frames / static_cast<double>(state.iterations());
    state.counters["frames_per_second"] = frames / seconds;
}
void BM_WholeStage(benchmark::State& state) { RunStages(state, false); }
void BM_WholeStageTraced(benchmark::State& state) { RunStages(state, true); }
BENCHMARK(BM_WholeStage)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeStageTraced)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
