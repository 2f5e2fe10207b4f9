// The enemy waves: constant scripts keyed on the stage's frame counter.
#include <cstddef>
#include <cstdint>

#include "stage/enemy.h"
#include "stage/stage_status.h"
#include "stage/timelines.h"

namespace {

struct WaveSpawn {
    double x;
    double y;
    std::int32_t kind;
    std::int32_t arg;
    std::int32_t parent;
};

// A row's spawns are made in order; a boss row then holds the counter.
struct WaveRow {
    std::int32_t frame;
    std::int32_t count;
    WaveSpawn spawns[3];
    bool holds;
};

// k at x: the enemy enters from above the field; (−1) asks the mirroring
// kinds to mirror their motion.
constexpr WaveSpawn At(std::int32_t kind, double x) { return {x, -100.0, kind, 0, 0}; }
constexpr WaveSpawn Mirrored(std::int32_t kind, double x) { return {x, -100.0, kind, -1, 0}; }

constexpr WaveRow kStage1[] = {
    {240, 1, {At(7, 540)}, false},
    {300, 2, {At(3, 440), Mirrored(3, 640)}, false},
    {540, 1, {At(7, 540)}, false},
    {600, 1, {At(9, 540)}, false},
    {660, 2, {At(1, 440), At(1, 640)}, false},
    {900, 2, {At(2, 440), At(3, 640)}, false},
    {1020, 2, {At(9, 440), At(9, 640)}, false},
    {1080, 3, {At(3, 440), At(2, 540), Mirrored(3, 640)}, false},
    {1260, 2, {At(5, 440), Mirrored(5, 640)}, false},
    {1440, 2, {At(7, 440), At(7, 640)}, false},
    {1560, 3, {At(1, 440), At(7, 540), At(1, 640)}, false},
    {1860, 3, {At(8, 440), At(9, 540), At(8, 640)}, false},
    {1980, 1, {Mirrored(7, 540)}, false},
    {2340, 2, {At(3, 440), Mirrored(3, 640)}, false},
    {2460, 1, {At(7, 540)}, false},
    {2760, 3, {At(3, 440), At(1, 540), Mirrored(3, 640)}, false},
    {3060, 2, {At(4, 440), At(4, 600)}, false},
    {3240, 1, {At(4, 500)}, false},
    // The first boss enters on the field and has no parent.
    {3600, 1, {{480.0, 100.0, 101, 0, -1}}, true},
    {4260, 2, {At(13, 400), At(13, 600)}, false},
    {4500, 2, {At(2, 440), Mirrored(2, 640)}, false},
    {4620, 2, {At(9, 440), At(9, 640)}, false},
    {4680, 3, {At(6, 440), At(14, 540), At(6, 640)}, false},
    {4860, 2, {At(13, 440), Mirrored(13, 640)}, false},
    {5040, 2, {At(8, 440), At(8, 640)}, false},
    {5160, 3, {At(1, 440), At(7, 540), At(1, 640)}, false},
    {5460, 3, {At(8, 440), At(9, 540), At(8, 640)}, false},
    {5580, 1, {Mirrored(13, 540)}, false},
    {5940, 2, {At(5, 440), Mirrored(5, 640)}, false},
    {6060, 2, {At(6, 440), Mirrored(6, 640)}, false},
    {6360, 3, {At(3, 440), At(13, 540), Mirrored(3, 640)}, false},
    {6660, 2, {At(1, 440), At(1, 640)}, false},
    {7200, 1, {At(102, 440)}, true},
};

// Stages 2 to 5 are never reached: the stage number is always 1.
constexpr WaveRow kStage2[] = {
    {180, 1, {{500.0, 0.0, 1, 0, 0}}, false},
    {240, 1, {At(7, 500)}, false},
    {300, 2, {At(8, 400), At(8, 600)}, false},
    {540, 2, {At(3, 500), At(2, 300)}, false},
    {600, 1, {At(9, 500)}, false},
    {660, 2, {At(1, 400), At(1, 600)}, false},
    {900, 2, {At(2, 360), At(3, 500)}, false},
    {1020, 2, {At(9, 400), At(9, 600)}, false},
    {1080, 3, {At(3, 500), At(2, 360), At(4, 500)}, false},
    {1260, 2, {At(2, 360), At(3, 500)}, false},
    {1440, 2, {At(1, 450), At(1, 550)}, false},
    {1560, 3, {At(1, 350), At(7, 500), At(1, 650)}, false},
    {1860, 3, {At(8, 400), At(9, 500), At(8, 600)}, false},
    {1980, 1, {At(5, 500)}, false},
    {2340, 2, {At(2, 360), At(3, 500)}, false},
    {2460, 1, {At(6, 500)}, false},
    {2760, 3, {At(2, 360), At(1, 500), At(3, 500)}, false},
    {3060, 2, {At(4, 400), At(4, 600)}, false},
    {3240, 1, {At(4, 500)}, false},
    {3600, 2, {At(6, 500), At(5, 500)}, false},
};

// The boss holds the counter one past its spawn frame (3601, 7201: no row
// has those numbers) until it is finished, so no row runs twice.
void HoldForBoss() {
    CurrentStatus->flags[kFlagPaused] = 1;
    CurrentStatus->frameCount += 1;
}

template <std::size_t N>
void RunScript(const WaveRow (&rows)[N], std::int32_t frame) {
    for (const WaveRow& row : rows) {
        if (row.frame != frame) {
            continue;
        }
        for (std::int32_t i = 0; i < row.count; ++i) {
            const WaveSpawn& s = row.spawns[i];
            SpawnEnemy(s.x, s.y, s.kind, s.arg, s.parent);
        }
        if (row.holds) {
            HoldForBoss();
        }
    }
}

}  // namespace

void EnemyTimeline::Run(std::int32_t frame, std::int32_t stage) {
    if (stage == 1) {
        Stage1(frame);
    } else if (stage >= 2 && stage <= 5) {
        Stage2(frame);
    }
}

void EnemyTimeline::Stage1(std::int32_t frame) { RunScript(kStage1, frame); }

void EnemyTimeline::Stage2(std::int32_t frame) { RunScript(kStage2, frame); }
