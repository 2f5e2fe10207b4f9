// A few threads that share the work on the picture by horizontal bands:
// the band of rows each one draws is its own, so no pixel is touched by two
// threads and every pixel comes out as if one thread had drawn them all.
//
// The work is cut into more bands than there are threads, and every thread,
// the calling one included, takes the next band left until none is: a
// thread that wakes late (an idle machine lets its cores sleep) then only
// does less, and the frame is never slower than on one thread.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_internal.h"

namespace {

// Up to four threads: a peak frame drawn at 1920x1080 needs about two
// cores, and the machine has the game's sound and the system to run too.
constexpr int kMaxThreads = 4;
constexpr int kBandsPerThread = 3;

struct Workers {
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable start;
    std::uint64_t generation = 0;  // one per job handed out
    bool quit = false;
    SdlInternal::BandJob job = nullptr;
    void* context = nullptr;
    int rows = 0;
    int bands = 1;
    // The job's generation in the high half, the next band in the low half,
    // so that a thread that wakes late cannot take a band of a later job.
    std::atomic<std::uint64_t> next{0};
    std::atomic<int> done{0};
};

Workers gWorkers;

// Takes and draws bands of job `generation` until none is left.
void TakeBands(std::uint64_t generation, SdlInternal::BandJob job, void* context, int rows, int bands) {
    std::uint64_t taken = gWorkers.next.load();
    for (;;) {
        const std::uint64_t band = taken & 0xFFFFFFFFu;
        if ((taken >> 32) != (generation & 0xFFFFFFFFu) || band >= static_cast<std::uint64_t>(bands)) {
            return;
        }
        if (!gWorkers.next.compare_exchange_weak(taken, taken + 1)) {
            continue;
        }
        const int top = static_cast<int>(rows * static_cast<std::int64_t>(band) / bands);
        const int bottom = static_cast<int>(rows * static_cast<std::int64_t>(band + 1) / bands);
        if (top < bottom) {
            job(context, top, bottom);
        }
        gWorkers.done.fetch_add(1);
        taken = gWorkers.next.load();
    }
}

// seen: the last job handed out before this thread began.
void WorkerLoop(std::uint64_t seen) {
    for (;;) {
        SdlInternal::BandJob job = nullptr;
        void* context = nullptr;
        int rows = 0;
        int bands = 0;
        {
            std::unique_lock<std::mutex> lock(gWorkers.mutex);
            gWorkers.start.wait(lock, [&] { return gWorkers.quit || gWorkers.generation != seen; });
            if (gWorkers.quit) {
                return;
            }
            seen = gWorkers.generation;
            job = gWorkers.job;
            context = gWorkers.context;
            rows = gWorkers.rows;
            bands = gWorkers.bands;
        }
        TakeBands(seen, job, context, rows, bands);
    }
}

}  // namespace

namespace SdlInternal {

void StartBands() {
    unsigned cores = std::thread::hardware_concurrency();
    int threads = std::clamp(static_cast<int>(cores) - 1, 1, kMaxThreads);
    // For measuring: STG_SDL_BANDS=1 draws on this thread alone.
    if (const char* wanted = std::getenv("STG_SDL_BANDS")) {
        threads = std::clamp(std::atoi(wanted), 1, 2 * kMaxThreads);
    }
    gWorkers.quit = false;
    for (int i = 1; i < threads; ++i) {
        gWorkers.threads.emplace_back(WorkerLoop, gWorkers.generation);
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
    const int bands = static_cast<int>(gWorkers.threads.size() + 1) * kBandsPerThread;
    std::uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(gWorkers.mutex);
        generation = ++gWorkers.generation;
        gWorkers.job = job;
        gWorkers.context = context;
        gWorkers.rows = rows;
        gWorkers.bands = bands;
        gWorkers.done.store(0);
        gWorkers.next.store((generation & 0xFFFFFFFFu) << 32);
    }
    gWorkers.start.notify_all();
    TakeBands(generation, job, context, rows, bands);
    // Every band is taken; those still drawing are on threads that are awake.
    while (gWorkers.done.load() < bands) {
        std::this_thread::yield();
    }
}

}  // namespace SdlInternal
