// Which of SDL's renderers shows the picture. The device draws every frame
// itself, so a renderer only uploads and copies it: on a machine without a
// GPU, SDL's own pick, its OpenGL renderer on a software GL (Mesa's
// llvmpipe), only costs (1.5-2 ms a frame, a stall at its first draws and
// some 90 MB for the GL and its compiler). Unless the player chose a
// renderer, the device asks for SDL's software renderer where there is no
// GPU, and falls back to it where the GL turns out to be a software one.
#include <dirent.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/core.h"
#include "platform/sdl/sdl_device.h"
#include "platform/sdl/sdl_internal.h"

namespace {

constexpr const char* kRenderNodeFolder = "/dev/dri";
constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

bool HasRenderNode(const char* folder) {
    DIR* dir = opendir(folder);
    if (dir == nullptr) {
        return false;
    }
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, "renderD", 7) == 0) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

bool ContainsIgnoringCase(const std::string& text, const char* part) {
    const std::size_t n = std::strlen(part);
    for (std::size_t at = 0; at + n <= text.size(); ++at) {
        if (SDL_strncasecmp(text.c_str() + at, part, n) == 0) {
            return true;
        }
    }
    return false;
}

// GL_RENDERER of the renderer's context, current on this thread once SDL
// has made the renderer; "" when it is not a GL renderer or cannot tell.
std::string GlRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0 ||
        SDL_GL_GetCurrentContext() == nullptr) {
        return "";
    }
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
    return name != nullptr ? reinterpret_cast<const char*>(name) : "";
}

const char* NameOf(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 ? info.name : "?";
}

// SDL's software renderer draws into the window's own surface; letting SDL
// show that surface through a GL texture would bring the GL back.
SDL_Renderer* CreateSoftware(SDL_Window* window) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

void Note(const std::string& line) {
    Core::LogLine("info", "renderer: " + line);
}

}  // namespace

namespace SdlDevice {

RendererChoice ChooseRenderer(const char* requested, bool gpuRenderNode) {
    if (requested != nullptr && requested[0] != '\0') {
        return RendererChoice::AsRequested;
    }
    return gpuRenderNode ? RendererChoice::SdlsUnlessSoftwareGl : RendererChoice::Software;
}

bool IsSoftwareRasterizer(const char* glRenderer) {
    if (glRenderer == nullptr) {
        return false;
    }
    const std::string name = glRenderer;
    for (const char* part : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (ContainsIgnoringCase(name, part)) {
            return true;
        }
    }
    return false;
}

}  // namespace SdlDevice

namespace SdlInternal {

SDL_Renderer* CreateRenderer(SDL_Window* window) {
    const char* requested = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    // For tests: where to look for render nodes.
    const char* nodes = std::getenv("STG_TEST_RENDER_NODES");
    const char* folder = nodes != nullptr ? nodes : kRenderNodeFolder;
    const SdlDevice::RendererChoice choice = SdlDevice::ChooseRenderer(requested, HasRenderNode(folder));
    if (choice == SdlDevice::RendererChoice::AsRequested) {
        SDL_Renderer* renderer = SDL_strcasecmp(requested, "software") == 0 ? CreateSoftware(window)
                                                                            : SDL_CreateRenderer(window, -1, 0);
        if (renderer != nullptr) {
            Note(std::string(NameOf(renderer)) + ", as SDL_RENDER_DRIVER=" + requested + " asks");
        }
        return renderer;
    }
    std::string why;
    if (choice == SdlDevice::RendererChoice::Software) {
        why = std::string("there is no GPU (no render node in ") + folder + ")";
    } else {
        SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
        const std::string gl = renderer != nullptr ? GlRendererName(renderer) : "";
        if (renderer == nullptr || !SdlDevice::IsSoftwareRasterizer(gl.c_str())) {
            if (renderer != nullptr) {
                Note(std::string(NameOf(renderer)) + ", SDL's choice" + (gl.empty() ? "" : " on " + gl));
            }
            return renderer;
        }
        why = std::string("SDL's ") + NameOf(renderer) + " renderer runs on a software GL (" + gl + ")";
        // The GL library stays loaded (Mesa's compiler cannot be unloaded),
        // but the GL draws nothing more.
        SDL_DestroyRenderer(renderer);
    }
    SDL_Renderer* renderer = CreateSoftware(window);
    if (renderer != nullptr) {
        Note("software, as " + why);
        return renderer;
    }
    const std::string failure = SDL_GetError();
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer != nullptr) {
        Note(std::string(NameOf(renderer)) + ", SDL's choice: " + why + " but the software renderer did not start (" +
             failure + ")");
    }
    return renderer;
}

}  // namespace SdlInternal
