// StageScene::Step at peak load on the record device: before every measured
// step each pool is topped up to full with live records of varied kinds.
// The main figure runs with the device's trace off, so that it measures the
// game and the platform core rather than the test device's bookkeeping (a
// trace entry per platform call, thousands per frame); the Traced figure
// keeps the trace on, as the game's tests run it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/globals.h"
#include "platform/record/record.h"
#include "stage/stage_scene.h"

namespace {

// <chrono> does not build with the game's Shift-JIS execution charset.
double NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

template <typename Record, int N>
int FreeSlots(const Record (&pool)[N]) {
    int free = 0;
    for (const Record& r : pool) {
        free += r.active == 0 ? 1 : 0;
    }
    return free;
}

double FieldX(int i) { return 300.0 + (i * 37) % 480; }
double FieldY(int i) { return 20.0 + (i * 53) % 560; }

void FillPools(StageScene& s, int round) {
    for (int n = FreeSlots(s.enemies), i = 0; n > 0; --n, ++i) {
        SpawnEnemy(FieldX(i + round), FieldY(i) * 0.5, 1 + (i + round) % 15, (i % 2) ? -1 : 0, 0);
    }
    for (int n = FreeSlots(s.enemyBullets), i = 0; n > 0; --n, ++i) {
        SpawnEnemyBullet(FieldX(i), FieldY(i + round), 1 + i % 5, 0.3 * i, 1.5707963267948966, 2.0, i % 3,
                         &s.player);
    }
    for (int n = FreeSlots(s.playerShots), i = 0; n > 0; --n, ++i) {
        SpawnPlayerShot(FieldX(i + round), FieldY(i), 1 + i % 10, 1.0 + i % 3, 6.0);
    }
    for (int n = FreeSlots(s.guards), i = 0; n > 0; --n, ++i) {
        SpawnGuard(FieldX(i), FieldY(i), 1 + i % 5, (i % 2) ? 2 : 0);
    }
    for (int n = FreeSlots(s.items), i = 0; n > 0; --n, ++i) {
        SpawnItem(FieldX(i + round), FieldY(i), 1 + i % 5);
    }
    const int actorKinds[] = {2, 3, 4, 5, 9, 10, 1, 8, 1021, 1022, 1011, 1033};
    for (int n = FreeSlots(s.actors), i = 0; n > 0; --n, ++i) {
        const int kind = actorKinds[i % 12];
        SpawnActor(FieldX(i), FieldY(i + round), kind, 0, 0);
    }
    // Actors of kinds below 100 cannot reach slots 190 to 200.
    for (int n = FreeSlots(s.actors), i = 0; n > 0; --n, ++i) {
        SpawnActor(FieldX(i), FieldY(i), 1021, 0, 0);
    }
    s.status.timeLeft = 300.0;
    s.player.active = 1;
}

void RunSteps(benchmark::State& state, bool tracing) {
    Record::Reset();
    Record::SetTracing(tracing);
    SelectedCharacter = 2;
    std::srand(1);
    auto stage = std::make_unique<StageScene>();
    stage->status.frameCount = 1000;  // past the stage start, before the first boss
    std::vector<double> samples;
    double live = 0.0;
    int round = 0;
    for (auto _ : state) {
        FillPools(*stage, round++);
        live += FreeSlots(stage->enemies) + FreeSlots(stage->enemyBullets) + FreeSlots(stage->playerShots) +
                FreeSlots(stage->guards) + FreeSlots(stage->items) + FreeSlots(stage->actors);
        if (stage->status.frameCount > 3500) {
            stage->status.frameCount = 1000;
        }
        Record::ClearTrace();
        const double start = NowNs();
        benchmark::DoNotOptimize(stage->Step());
        const double ns = NowNs() - start;
        samples.push_back(ns);
        state.SetIterationTime(ns * 1e-9);
    }
    if (!samples.empty()) {
        std::sort(samples.begin(), samples.end());
        state.counters["median_ns"] = samples[samples.size() / 2];
        state.counters["p99_ns"] = samples[samples.size() * 99 / 100];
        state.counters["free_slots_before_step"] = live / static_cast<double>(samples.size());
    }
}
void BM_StageStepAtPeakLoad(benchmark::State& state) { RunSteps(state, false); }
void BM_StageStepAtPeakLoadTraced(benchmark::State& state) { RunSteps(state, true); }
BENCHMARK(BM_StageStepAtPeakLoad)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StageStepAtPeakLoadTraced)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
