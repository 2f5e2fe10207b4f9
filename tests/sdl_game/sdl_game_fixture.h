#pragma once
// The game's own scenes on the SDL device, in-process, on the headless
// drivers: a folder of placeholder assets made the current directory, the
// platform set up as Init and Main set it up, one frame as Main runs it, and
// the presented picture read back, checked and kept as a PNG file.
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_device.h"

namespace sdlgame {

inline std::string BuildFolder() {
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
    const std::string tests = path.substr(0, path.rfind('/'));
    return tests.substr(0, tests.rfind('/'));
}

inline int RunCommand(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A fresh folder of this process under $STG_TEST_TMP with the placeholder
// assets in the game's layout, made the current directory; "" on failure.
inline std::string EnterGameFolder(const std::string& name) {
    const char* base = std::getenv("STG_TEST_TMP");
    const std::string root = (base != nullptr && base[0] != '\0') ? base : "/tmp/stg-sdl-game-tests";
    mkdir(root.c_str(), 0755);
    const std::string folder = root + "/" + name + "-" + std::to_string(getpid());
    mkdir(folder.c_str(), 0755);
    mkdir((folder + "/shots").c_str(), 0755);
    const std::string assets = BuildFolder() + "/tools/stg_assets";
    if (access(assets.c_str(), X_OK) != 0) {
        ADD_FAILURE() << "build the stg_assets target first: " << assets;
        return "";
    }
    if (RunCommand("'" + assets + "' '" + folder + "' >/dev/null") != 0) {
        ADD_FAILURE() << "stg_assets failed for " << folder;
        return "";
    }
    if (chdir(folder.c_str()) != 0) {
        ADD_FAILURE() << "cannot enter " << folder;
        return "";
    }
    return folder;
}

// The settings of the game's Init on the headless drivers, then the devices
// and the depth buffer Main makes. The single-copy lock goes into the
// test's folder, so that a game running on this machine or a test beside
// this one does not refuse it.
inline bool StartGame(const std::string& folder) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    Core::SetMessageHandler(&HandleMessage);
    if (!Init() || !Plat::StartDevices()) {
        return false;
    }
    Plat3D::UseDepthStencil(PlatSurface::CreateDepthStencil(800, 600, 6));
    return true;
}

inline std::string ReadFile(const std::string& path) {
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        std::size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
            bytes.append(buf, n);
        }
        std::fclose(f);
    }
    return bytes;
}

// Shuts the platform down once the scenes are gone; the log's leak report
// must then be empty.
inline void StopGame(const std::string& folder) {
    Plat::Shutdown();
    Core::Reset();
    const std::string log = ReadFile(folder + "/debug.html");
    const std::size_t leaks = log.find("<ul class=\"leaks\">");
    ASSERT_NE(leaks, std::string::npos) << "the leak report was written at shutdown";
    const std::string report = log.substr(leaks, log.find("</ul>", leaks) - leaks);
    EXPECT_EQ(report.find("<li"), std::string::npos) << report;
}

// What Main does around a scene's step (pacing is not needed here).
inline void BeginFrame() {
    Plat3D::Present(0);
    Plat3D::Clear(3, 0xFF000000u, 1.0f, 0);
}

struct Picture {
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, row 0 at the top
    int width = 0;
    int height = 0;

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFFu; }
    int R(int x, int y) const { return static_cast<int>((At(x, y) >> 16) & 0xFF); }
    int G(int x, int y) const { return static_cast<int>((At(x, y) >> 8) & 0xFF); }
    int B(int x, int y) const { return static_cast<int>(At(x, y) & 0xFF); }
};

// What the scene drew since the last Clear, that is the picture the next
// Present shows; a black 800x600 picture when it cannot be read.
inline Picture TakePicture(int frame) {
    Picture p;
    if (!SdlDevice::ReadPixels(&p.pixels, &p.width, &p.height) || p.width != 800 || p.height != 600) {
        ADD_FAILURE() << "frame " << frame << ": no 800x600 picture to read back";
        p.width = 800;
        p.height = 600;
        p.pixels.assign(800 * 600, 0xFF000000u);
    }
    return p;
}

// Kept in the folder's shots/ for a person to look at.
inline void KeepPicture(const Picture& p, const std::string& folder, const std::string& name) {
    const std::string path = folder + "/shots/" + name + ".png";
    EXPECT_TRUE(SdlDevice::SavePng(path, p.pixels.data(), p.width, p.height)) << path;
    std::printf("picture: %s\n", path.c_str());
}

inline std::string Hex(std::uint32_t v) {
    char s[16];
    std::snprintf(s, sizeof s, "%06X", v & 0xFFFFFFu);
    return s;
}

// A placeholder picture as the game loads it with the black key.
inline Core::Image Asset(const std::string& path) {
    Core::Image image;
    const std::string bytes = ReadFile(path);
    std::string error;
    EXPECT_TRUE(Core::DecodeBmp(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), 1, 0xFF000000u,
                                &image, &error))
        << path << ": " << error;
    if (image.argb.empty()) {
        image.width = 1;
        image.height = 1;
        image.argb.assign(1, 0);
    }
    return image;
}

inline std::uint32_t Texel(const Core::Image& image, int x, int y) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
        return 0;
    }
    return image.argb[static_cast<std::size_t>(y) * image.width + x];
}

}  // namespace sdlgame
