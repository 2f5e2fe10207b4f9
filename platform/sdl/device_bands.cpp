// A few threads that share the work on the picture by horizontal bands:
// the band of rows each one draws is its own, so no pixel is touched by two
// threads and every pixel comes out as if one thread had drawn them all.
#include <algorithm>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_internal.h"

namespace {

// Two to four bands: a peak frame drawn at 1920x1080 needs about two cores,
// and the machine has the game's sound and the system to run as well.
constexpr int kMaxBands = 4;

struct Workers {
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable start;
    std::condition_variable done;
    std::uint64_t generation = 0;
    int pending = 0;
    bool quit = false;
    SdlInternal::BandJob job = nullptr;
    void* context = nullptr;
    int rows = 0;
};

Workers gWorkers;

int BandCount() {
    return static_cast<int>(gWorkers.threads.size()) + 1;
}

void RunBand(int band) {
    int bands = BandCount();
    int top = gWorkers.rows * band / bands;
    int bottom = gWorkers.rows * (band + 1) / bands;
    if (top < bottom) {
        gWorkers.job(gWorkers.context, top, bottom);
    }
}

// seen: the last job handed out before this thread began.
void WorkerLoop(int band, std::uint64_t seen) {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(gWorkers.mutex);
            gWorkers.start.wait(lock, [&] { return gWorkers.quit || gWorkers.generation != seen; });
            if (gWorkers.quit) {
                return;
            }
            seen = gWorkers.generation;
        }
        RunBand(band);
        std::lock_guard<std::mutex> lock(gWorkers.mutex);
        if (--gWorkers.pending == 0) {
            gWorkers.done.notify_one();
        }
    }
}

}  // namespace

namespace SdlInternal {

void StartBands() {
    unsigned cores = std::thread::hardware_concurrency();
    int bands = std::clamp(static_cast<int>(cores) - 1, 1, kMaxBands);
    // For measuring: STG_SDL_BANDS=1 draws on this thread alone.
    if (const char* wanted = std::getenv("STG_SDL_BANDS")) {
        bands = std::clamp(std::atoi(wanted), 1, 2 * kMaxBands);
    }
    gWorkers.quit = false;
    for (int band = 1; band < bands; ++band) {
        gWorkers.threads.emplace_back(WorkerLoop, band, gWorkers.generation);
    }
}

void StopBands() {
    {
        std::lock_guard<std::mutex> lock(gWorkers.mutex);
        gWorkers.quit = true;
    }
    gWorkers.start.notify_all();
    for (std::thread& t : gWorkers.threads) {
        t.join();
    }
    gWorkers.threads.clear();
}

void RunInBands(int rows, BandJob job, void* context) {
    if (gWorkers.threads.empty()) {
        job(context, 0, rows);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(gWorkers.mutex);
        gWorkers.job = job;
        gWorkers.context = context;
        gWorkers.rows = rows;
        gWorkers.pending = static_cast<int>(gWorkers.threads.size());
        ++gWorkers.generation;
    }
    gWorkers.start.notify_all();
    RunBand(0);
    std::unique_lock<std::mutex> lock(gWorkers.mutex);
    gWorkers.done.wait(lock, [] { return gWorkers.pending == 0; });
}

}  // namespace SdlInternal
