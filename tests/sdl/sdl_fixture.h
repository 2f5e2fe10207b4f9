#pragma once
// Shared pieces of the SDL device tests: headless drivers, a folder of
// generated files per test process, BMP and WAV writers, pixel read-back.
// The tests link the platform core without a game, so the three game
// callbacks are defined here.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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
std::uint32_t Main(std::uint32_t, std::uint32_t) {
    return 0;
}

namespace sdltest {

inline std::vector<std::uint32_t> gVirtualKeys;

}  // namespace sdltest

bool HandleMessage(std::uint32_t message, std::uint32_t wParam, std::int32_t) {
    if (message == kMessageKeyDown) {
        sdltest::gVirtualKeys.push_back(wParam);
    }
    return true;
}

namespace sdltest {

// The build folder: the test executables live in its tests/ folder.
inline std::string BuildFolder() {
    char self[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
    std::string testsFolder = path.substr(0, path.rfind('/'));
    return testsFolder.substr(0, testsFolder.rfind('/'));
}

// Runs a command line; its exit status, or -1 when it did not exit.
inline int RunCommand(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// CP932 bytes of the game's face names (these tests are compiled as UTF-8).
constexpr const char* kFacePGothic = "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";
constexpr const char* kFaceGothic = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
constexpr const char* kFaceMincho = "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9";

// A folder of its own for this test process, made the current directory so
// that the game-style relative names resolve into it.
inline std::string EnterTempFolder(const std::string& name) {
    const char* base = std::getenv("STG_TEST_TMP");
    std::string root = (base != nullptr && base[0] != '\0') ? base : "/tmp/stg-sdl-tests";
    mkdir(root.c_str(), 0755);
    std::string folder = root + "/" + name + "-" + std::to_string(getpid());
    mkdir(folder.c_str(), 0755);
    mkdir((folder + "/tex").c_str(), 0755);
    mkdir((folder + "/ogg").c_str(), 0755);
    mkdir((folder + "/shots").c_str(), 0755);
    EXPECT_EQ(chdir(folder.c_str()), 0);
    return folder;
}

inline void UseHeadlessDrivers(const char* audioDriver = "dummy") {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_AUDIODRIVER", audioDriver, 1);
}

// Starts the platform with a window of its own name, so that test processes
// running side by side do not refuse each other as a second copy.
inline bool StartPlatform(const std::string& name, bool windowed = true) {
    // The single-copy lock goes into the test's own folder, not /tmp.
    char here[4096];
    if (getcwd(here, sizeof here) != nullptr) {
        setenv("XDG_RUNTIME_DIR", here, 1);
    }
    Plat::SetAppName(("stg-test-" + name + "-" + std::to_string(getpid())).c_str());
    Plat::SetScreenMode(800, 600, windowed ? 1 : 0);
    Plat::SetServices(7);
    Plat::SetLogName("debug");
    Core::SetMessageHandler(&HandleMessage);
    return Plat::StartDevices();
}

inline void StopPlatform() {
    Plat::Shutdown();
    Core::Reset();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// v little-endian at byte at of file, as BMP and WAV headers hold it.
inline void PutLe32(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// 24-bit BI_RGB BMP, rows given top first as 0xRRGGBB.
inline void WriteBmp(const std::string& path, int w, int h, const std::vector<std::uint32_t>& rgb) {
    int stride = (w * 3 + 3) & ~3;
    std::vector<std::uint8_t> file(54 + static_cast<std::size_t>(stride) * h, 0);
    file[0] = 'B';
    file[1] = 'M';
    PutLe32(file, 2, static_cast<std::uint32_t>(file.size()));
    PutLe32(file, 10, 54);
    PutLe32(file, 14, 40);
    PutLe32(file, 18, static_cast<std::uint32_t>(w));
    PutLe32(file, 22, static_cast<std::uint32_t>(h));
    file[26] = 1;
    file[28] = 24;
    PutLe32(file, 34, static_cast<std::uint32_t>(stride * h));
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = &file[54 + static_cast<std::size_t>(h - 1 - y) * stride];
        for (int x = 0; x < w; ++x) {
            std::uint32_t c = rgb[static_cast<std::size_t>(y) * w + x];
            row[x * 3 + 0] = static_cast<std::uint8_t>(c);
            row[x * 3 + 1] = static_cast<std::uint8_t>(c >> 8);
            row[x * 3 + 2] = static_cast<std::uint8_t>(c >> 16);
        }
    }
    WriteBytes(path, std::string(file.begin(), file.end()));
}

// 32-bit BMP with an alpha channel (BITMAPV4HEADER, BI_BITFIELDS), rows top
// first as 0xAARRGGBB.
inline void WriteBmp32(const std::string& path, int w, int h, const std::vector<std::uint32_t>& argb) {
    constexpr std::size_t kData = 14 + 108;
    std::vector<std::uint8_t> file(kData + static_cast<std::size_t>(w) * h * 4, 0);
    file[0] = 'B';
    file[1] = 'M';
    PutLe32(file, 2, static_cast<std::uint32_t>(file.size()));
    PutLe32(file, 10, kData);
    PutLe32(file, 14, 108);
    PutLe32(file, 18, static_cast<std::uint32_t>(w));
    PutLe32(file, 22, static_cast<std::uint32_t>(h));
    file[26] = 1;
    file[28] = 32;
    PutLe32(file, 30, 3);
    PutLe32(file, 54, 0x00FF0000u);
    PutLe32(file, 58, 0x0000FF00u);
    PutLe32(file, 62, 0x000000FFu);
    PutLe32(file, 66, 0xFF000000u);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            PutLe32(file, kData + (static_cast<std::size_t>(h - 1 - y) * w + x) * 4, argb[static_cast<std::size_t>(y) * w + x]);
        }
    }
    WriteBytes(path, std::string(file.begin(), file.end()));
}

inline void WriteSolidBmp(const std::string& path, int w, int h, std::uint32_t rgb) {
    WriteBmp(path, w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h, rgb));
}

// 16-bit mono PCM WAV.
inline void WriteWav(const std::string& path, const std::vector<std::int16_t>& samples, int rate) {
    std::vector<std::uint8_t> file(44 + samples.size() * 2, 0);
    auto put16 = [&](std::size_t at, std::uint16_t v) {
        file[at] = static_cast<std::uint8_t>(v);
        file[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    std::copy_n("RIFF", 4, file.begin());
    PutLe32(file, 4, static_cast<std::uint32_t>(file.size() - 8));
    std::copy_n("WAVEfmt ", 8, file.begin() + 8);
    PutLe32(file, 16, 16);
    put16(20, 1);
    put16(22, 1);
    PutLe32(file, 24, static_cast<std::uint32_t>(rate));
    PutLe32(file, 28, static_cast<std::uint32_t>(rate * 2));
    put16(32, 2);
    put16(34, 16);
    std::copy_n("data", 4, file.begin() + 36);
    PutLe32(file, 40, static_cast<std::uint32_t>(samples.size() * 2));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        put16(44 + i * 2, static_cast<std::uint16_t>(samples[i]));
    }
    WriteBytes(path, std::string(file.begin(), file.end()));
}

inline std::string ReadBytes(const std::string& path) {
    std::string out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return out;
    }
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        out.append(buf, n);
    }
    std::fclose(f);
    return out;
}

struct Frame {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;

    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF;
    }
    int R(int x, int y) const { return static_cast<int>((At(x, y) >> 16) & 0xFF); }
    int G(int x, int y) const { return static_cast<int>((At(x, y) >> 8) & 0xFF); }
    int B(int x, int y) const { return static_cast<int>(At(x, y) & 0xFF); }
};

// A PNG file as the device writes its pictures; false with a reason when it
// cannot be read.
inline bool LoadPng(const std::string& path, Frame* out, std::string* error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    SDL_Surface* argb = loaded != nullptr ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    SDL_FreeSurface(loaded);
    if (argb == nullptr) {
        *error = path + ": " + SDL_GetError();
        return false;
    }
    out->width = argb->w;
    out->height = argb->h;
    out->pixels.resize(static_cast<std::size_t>(argb->w) * argb->h);
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                                 static_cast<std::size_t>(y) * argb->pitch);
        std::copy(row, row + argb->w, out->pixels.begin() + static_cast<std::ptrdiff_t>(y) * argb->w);
    }
    SDL_FreeSurface(argb);
    return true;
}

inline Frame ReadFrame() {
    Frame f;
    EXPECT_TRUE(SdlDevice::ReadPixels(&f.pixels, &f.width, &f.height));
    return f;
}

// Saves the frame beside the test's files so that a person can look at a
// failed picture (every picture when STG_TEST_KEEP_PICTURES is set).
inline void SaveOnFailure(const Frame& frame, const std::string& name) {
    bool keep = ::testing::Test::HasFailure() || std::getenv("STG_TEST_KEEP_PICTURES") != nullptr;
    if (keep && !frame.pixels.empty()) {
        std::string path = "shots/" + name + ".png";
        SdlDevice::SavePng(path, frame.pixels.data(), frame.width, frame.height);
        std::fprintf(stderr, "picture saved: %s\n", path.c_str());
    }
}

}  // namespace sdltest
