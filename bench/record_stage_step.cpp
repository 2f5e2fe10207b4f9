// StageScene::Step at peak load on the record device: before every measured
// step each pool is topped up to full with live records of varied kinds.
// The main figure runs with the device's trace off, so that it measures the
// game and the platform core rather than the test device's bookkeeping (a
// trace entry per platform call, thousands per frame); the Traced figure
// keeps the trace on, as the game's tests run it.
//
// Beside every step the same run times the floor: the least work a step at
// peak load must do for each record it draws, written as plainly and fast
// as it goes, so that step_over_floor says how far the step is from it on
// this machine under this load.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <vector>

#include "common/globals.h"
#include "platform/core/device.h"
#include "platform/core/quad_corners.h"
#include "platform/record/record.h"
#include "stage/free_slots.h"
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

// The floor's record: what a step needs of a record to move it and draw it.
struct FloorRecord {
    double x, y, vx, vy, ax, ay;
    std::int32_t counter;
    std::int32_t angle;  // 65536 per turn, within one turn
    std::int32_t drawW, drawH;
    PlatRect src;
    std::uint32_t colour;
};

struct FloorTurn {
    double c, s;
};

// As many records as the stage's pools hold, each at its own angle as the
// peak step's records nearly all are, and the cosine and sine of every
// angle of one turn, worked out once.
struct Floor {
    explicit Floor(int records) : quads(static_cast<std::size_t>(records)), turns(65536) {
        for (int i = 0; i < records; ++i) {
            records_.push_back(FloorRecord{FieldX(i), FieldY(i), 0.5 - (i % 7) * 0.1, 1.0 + (i % 5) * 0.2,
                                           0.0, (i % 3) * 0.01, 0, (i * 4099) & 0xFFFF, 8 + i % 40, 8 + i % 24,
                                           PlatRect{static_cast<float>(i % 16 * 16), 0.0f, 16.0f, 16.0f},
                                           (static_cast<std::uint32_t>(128 + i % 128) << 24) | 0xFFFFFFu});
        }
        for (int a = 0; a < 65536; ++a) {
            const double r = a * 6.283185307179586 / 65536.0;
            turns[static_cast<std::size_t>(a)] = FloorTurn{std::cos(r), std::sin(r)};
        }
    }

    // One motion update and one quad turned about its centre per record,
    // the corners worked out by the platform core's own code: in doubles
    // from the centre, the half sizes and the turn, stored as floats.
    void Pass() {
        Device::Vertex(*out)[4] = quads.data();
        for (FloorRecord& r : records_) {
            r.vy += r.ay;
            r.y += r.vy;
            r.vx += r.ax;
            r.x += r.vx;
            ++r.counter;
            const FloorTurn t = turns[static_cast<std::size_t>(r.angle)];
            Device::Vertex* q = *out++;
            CoreInternal::PlaceTexels(q, r.src, r.colour);
            CoreInternal::PlaceTurnedCorners(q, r.x, r.y, r.drawW / 2.0, r.drawH / 2.0, t.c, t.s);
        }
        benchmark::DoNotOptimize(quads.data());
        benchmark::ClobberMemory();
    }

    std::vector<Device::Vertex[4]> quads;
    std::vector<FloorTurn> turns;

private:
    std::vector<FloorRecord> records_;
};

int PoolRecords(const StageScene& s) {
    return static_cast<int>(std::size(s.enemies) + std::size(s.enemyBullets) + std::size(s.playerShots) +
                            std::size(s.guards) + std::size(s.items) + std::size(s.actors));
}

double Median(std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double P99(std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v[v.size() * 99 / 100];
}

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
    Floor floor(PoolRecords(*stage));
    std::vector<double> steps;
    std::vector<double> floors;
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
        steps.push_back(ns);
        state.SetIterationTime(ns * 1e-9);
        const double floorStart = NowNs();
        floor.Pass();
        floors.push_back(NowNs() - floorStart);
    }
    if (!steps.empty()) {
        state.counters["median_ns"] = Median(steps);
        state.counters["p99_ns"] = P99(steps);
        state.counters["floor_median_ns"] = Median(floors);
        state.counters["step_over_floor"] = Median(steps) / Median(floors);
        state.counters["floor_records"] = PoolRecords(*stage);
        state.counters["free_slots_before_step"] = live / static_cast<double>(steps.size());
    }
}
void BM_StageStepAtPeakLoad(benchmark::State& state) { RunSteps(state, false); }
void BM_StageStepAtPeakLoadTraced(benchmark::State& state) { RunSteps(state, true); }
BENCHMARK(BM_StageStepAtPeakLoad)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StageStepAtPeakLoadTraced)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

// Where a peak step's time goes: the collision, update and draw passes,
// each timed on its own on freshly filled pools (trace off), in one frame's
// slot hints as the step runs them. The step also runs the timelines, the
// music, the input poll and the status display, which take little.
void BM_StagePassesAtPeakLoad(benchmark::State& state) {
    Record::Reset();
    Record::SetTracing(false);
    SelectedCharacter = 2;
    std::srand(1);
    auto stage = std::make_unique<StageScene>();
    stage->status.frameCount = 1000;
    std::vector<double> passes[3];
    int round = 0;
    for (auto _ : state) {
        double total = 0.0;
        for (int pass = 0; pass < 3; ++pass) {
            FillPools(*stage, round++);
            const FrameSlotHints hints;
            const double start = NowNs();
            if (pass == 0) {
                stage->ResolveCollisions();
            } else if (pass == 1) {
                stage->UpdateObjects();
            } else {
                stage->Draw();
            }
            const double ns = NowNs() - start;
            passes[pass].push_back(ns);
            total += ns;
        }
        state.SetIterationTime(total * 1e-9);
    }
    state.counters["collisions_median_ns"] = Median(passes[0]);
    state.counters["update_median_ns"] = Median(passes[1]);
    state.counters["draw_median_ns"] = Median(passes[2]);
}
BENCHMARK(BM_StagePassesAtPeakLoad)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
