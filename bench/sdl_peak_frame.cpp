// A peak stage frame, drawn and presented: about 850 quads of the stage's
// sizes in the three blend modes, a fifth of them turning, the full-screen
// frame picture over them and the three status texts, each record drawn as
// the stage draws it (clear, queue, flush, render). On the software and the
// OpenGL renderer (a software GL where there is no GPU), in an 800x600
// window and at 1920x1080: full screen when the display has that size (a
// virtual X display of 1920x1080), else a window of that size, which
// scales the picture the same way. SDL_VIDEODRIVER picks the display
// (offscreen by default).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_device.h"

bool Init() {
    return true;
}
bool HandleMessage(std::uint32_t, std::uint32_t, std::int32_t) {
    return true;
}
std::uint32_t Main(std::uint32_t, std::uint32_t) {
    return 0;
}

namespace {

// CP932 "ＭＳ Ｐゴシック" and "ＭＳ ゴシック".
constexpr const char* kFacePGothic = "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";
constexpr const char* kFaceGothic = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";

void WriteBmp(const std::string& path, int w, int h, bool frame) {
    int stride = w * 3;
    std::vector<unsigned char> file(54 + static_cast<std::size_t>(stride) * h, 0);
    auto put32 = [&](std::size_t at, unsigned v) {
        for (int i = 0; i < 4; ++i) {
            file[at + i] = static_cast<unsigned char>(v >> (8 * i));
        }
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<unsigned>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<unsigned>(w));
    put32(22, static_cast<unsigned>(h));
    file[26] = 1;
    file[28] = 24;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &file[54 + static_cast<std::size_t>(y) * stride + x * 3];
            // The frame picture is black (keyed) over the field; sheets have
            // keyed edges around each 64-pixel cell.
            bool black = frame ? (x >= 32 && x < 544 && y >= 16 && y < 584) : ((x % 64) < 4 || (y % 64) < 4);
            p[0] = black ? 0 : static_cast<unsigned char>(x * 3);
            p[1] = black ? 0 : static_cast<unsigned char>(y * 5);
            p[2] = black ? 0 : 200;
        }
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f != nullptr) {
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }
}

struct Record {
    PlatHandle sprite;
    PlatRect dst;
    PlatRect src;
    int mode;
    int angle;
    int spin;
};

const char* const kRenderers[] = {"software", "opengl"};

// The window at w x h: full screen when the display is that size.
bool SizeWindow(int w, int h, bool* fullScreen) {
    SDL_Window* window = SdlDevice::Window();
    SDL_DisplayMode desktop{};
    *fullScreen = false;
    if (w != 800 && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w == w && desktop.h == h) {
        *fullScreen = SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    }
    if (!*fullScreen) {
        SDL_SetWindowSize(window, w, h);
    }
    SDL_PumpEvents();
    int shownW = 0;
    int shownH = 0;
    SDL_GetRendererOutputSize(SDL_GetRenderer(window), &shownW, &shownH);
    return shownW == w && shownH == h;
}

void BM_PeakStageFrame(benchmark::State& state) {
    const char* renderer = kRenderers[state.range(0)];
    const int outputW = static_cast<int>(state.range(1));
    const int outputH = static_cast<int>(state.range(2));
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    setenv("SDL_RENDER_DRIVER", renderer, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string folder = "/tmp/stg-sdl-bench-" + std::to_string(getpid());
    mkdir(folder.c_str(), 0755);
    mkdir((folder + "/tex").c_str(), 0755);
    if (chdir(folder.c_str()) != 0) {
        state.SkipWithError("no temp folder");
        return;
    }
    WriteBmp("tex/sheet.bmp", 256, 256, false);
    WriteBmp("tex/frame.bmp", 800, 600, true);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);  // its lock file stays in its folder
    Plat::SetAppName(("stg-bench-" + std::to_string(getpid())).c_str());
    Plat::SetScreenMode(800, 600, 1);
    Plat::SetLogName("debug");
    if (!Plat::StartDevices()) {
        state.SkipWithError("devices did not start");
        return;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(SDL_GetRenderer(SdlDevice::Window()), &info);
    bool fullScreen = false;
    if (std::string(info.name) != renderer || !SizeWindow(outputW, outputH, &fullScreen)) {
        Plat::Shutdown();
        Core::Reset();
        state.SkipWithError((std::string("no ") + renderer + " renderer at that size").c_str());
        return;
    }
    PlatHandle sheet = PlatTexture::CreateFromFile("tex\\sheet.bmp", 0, 0xFF000000u);
    PlatHandle framePicture = PlatTexture::CreateFromFile("tex\\frame.bmp", 0, 0xFF000000u);
    // Shots, items, enemies, bullets and actors of a busy moment of the stage.
    std::vector<Record> records;
    std::srand(7);
    const int kSizes[] = {8, 12, 16, 16, 16, 24, 32, 32, 48, 64};
    for (int i = 0; i < 850; ++i) {
        Record r{};
        r.sprite = PlatSprite::Create(8, 1, 0);
        PlatSprite::SetTexture(r.sprite, 0, sheet);
        float size = static_cast<float>(kSizes[std::rand() % 10]);
        r.dst = {static_cast<float>(32 + std::rand() % 480), static_cast<float>(16 + std::rand() % 540), size, size};
        // Cells are drawn at their own size, except growing effects.
        float cell = (std::rand() % 10 == 0) ? 32.0f : size;
        r.src = {static_cast<float>((std::rand() % 4) * 64), static_cast<float>((std::rand() % 4) * 64), cell, cell};
        int roll = std::rand() % 20;
        r.mode = roll < 11 ? 2 : (roll < 19 ? 1 : 3);
        r.spin = (std::rand() % 5 == 0) ? 1024 : 0;
        r.angle = r.spin != 0 ? std::rand() % 65536 : 0;
        records.push_back(r);
    }
    PlatHandle frameSprite = PlatSprite::Create(8, 1, 0);
    PlatSprite::SetTexture(frameSprite, 0, framePicture);

    std::vector<double> ms;
    double score = 0;
    double slowestAfterOneSecond = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        Plat3D::Clear(3, 0xFF000000u, 1.0f, 0);
        Plat3D::EnableAlphaBlend(1);
        Plat3D::BeginScene();
        for (Record& r : records) {
            Plat3D::SetBlendMode(r.mode);
            PlatSprite::ClearQueue(r.sprite);
            if (r.spin != 0) {
                r.angle += r.spin;
                PlatSprite::QueueQuadRotated(r.sprite, r.dst, 32767.0f, r.src, 0xFFFFFFFFu, r.angle, 1);
            } else {
                PlatSprite::QueueQuad(r.sprite, r.dst, 32767.0f, r.src, 0xFFFFFFFFu, 1);
            }
            PlatSprite::FlushQueue(r.sprite);
            PlatSprite::Render(r.sprite);
        }
        Plat3D::SetBlendMode(1);
        PlatSprite::ClearQueue(frameSprite);
        PlatSprite::QueueQuad(frameSprite, {0, 0, 800, 600}, 32767.0f, {0, 0, 800, 600}, 0xFFFFFFFFu, 1);
        PlatSprite::FlushQueue(frameSprite);
        PlatSprite::Render(frameSprite);
        Plat3D::EndScene();
        score += 0.01;
        if (Plat3D::BeginText(kFacePGothic, 32)) {
            Plat3D::PrintText(180, 128, 0xFF0000, 0xFFFFFF, "%5.2f", 99.0 - score);
            Plat3D::EndText();
        }
        if (Plat3D::BeginText(kFacePGothic, 32)) {
            Plat3D::PrintText(444, 311, 0x0000FF, 0xFFFFFF, "GAME OVER");
            Plat3D::EndText();
        }
        if (Plat3D::BeginText(kFaceGothic, 32)) {
            Plat3D::PrintText(116, 210, 0x000000, 0xFFFFFF, "[%6d]\x95\x43", static_cast<int>(score * 100));
            Plat3D::EndText();
        }
        Plat3D::Present(0);
        const auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        if (end - begin > std::chrono::seconds(1)) {
            slowestAfterOneSecond = std::max(slowestAfterOneSecond, ms.back());
        }
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
        state.counters["max_after_1s_ms"] = slowestAfterOneSecond;
    }
    state.counters["full_screen"] = fullScreen ? 1 : 0;
    Plat::Shutdown();
    Core::Reset();
}

BENCHMARK(BM_PeakStageFrame)
    ->ArgNames({"renderer", "w", "h"})
    ->ArgsProduct({{0, 1}, {800}, {600}})
    ->ArgsProduct({{0, 1}, {1920}, {1080}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
