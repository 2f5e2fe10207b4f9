// Present, clear, scene brackets, blend state, the depth surface and the
// GDI-style text blocks.
#include <cstdio>
#include <string_view>

#include "platform/core/core_internal.h"

using namespace CoreInternal;

namespace {

constexpr std::uint32_t kClearTarget = 1;
// Text of one PrintText beyond this is cut; no game line comes near it.
constexpr std::size_t kPrintTextBytes = 1024;

// The UTF-8 name of a text face, converted once: the status display opens
// the same faces every frame.
const std::string& FaceName(State& s, const char* face) {
    if (face == nullptr) {
        static const std::string kNoFace = Shown(nullptr);
        return kNoFace;
    }
    auto known = s.textFaceNames.find(std::string_view(face));
    if (known == s.textFaceNames.end()) {
        known = s.textFaceNames.emplace(face, Shown(face)).first;
    }
    return known->second;
}

}  // namespace

namespace CoreInternal {

// Counts presented frames and, once a second, puts the rate after the app
// name in the window title.
void ShowFrameRate() {
    State& s = S();
    if (!s.started || !s.settings.showFrameRate) {
        return;
    }
    const std::uint64_t now = Device::NowMicros();
    // The first present only starts the count: frames are the intervals.
    if (s.rateFrames < 0) {
        s.rateWindowStart = now;
        s.rateFrames = 0;
        return;
    }
    ++s.rateFrames;
    const std::uint64_t elapsed = now - s.rateWindowStart;
    if (elapsed < 1000000u) {
        return;
    }
    char figures[64];
    std::snprintf(figures, sizeof(figures), "  %.1f fps", s.rateFrames * 1000000.0 / static_cast<double>(elapsed));
    Device::SetWindowTitle((Shown(s.settings.appName.c_str()) + figures).c_str());
    s.rateWindowStart = now;
    s.rateFrames = 0;
}

std::vector<std::string> ShutdownSurfaces() {
    State& s = S();
    std::vector<std::string> freed;
    for (PlatHandle h : s.surfaces.Live()) {
        const Surface* surface = s.surfaces.Find(h);
        freed.push_back("depth stencil surface " + std::to_string(h) + " (" + std::to_string(surface->width) + "x" +
                        std::to_string(surface->height) + ")");
        s.surfaces.Remove(h);
    }
    s.depthStencil = kInvalidHandle;
    return freed;
}

}  // namespace CoreInternal

namespace Core {

bool AlphaBlendEnabled() { return S().alphaBlend; }
int BlendMode() { return S().blendMode; }

std::uint32_t CurrentDepthStencil() {
    return S().surfaces.Find(S().depthStencil) != nullptr ? S().depthStencil : kInvalidHandle;
}

bool SurfaceInfo(std::uint32_t surface, int* width, int* height, int* format) {
    const Surface* s = S().surfaces.Find(surface);
    if (s == nullptr) {
        return false;
    }
    *width = s->width;
    *height = s->height;
    *format = s->format;
    return true;
}

}  // namespace Core

namespace Plat3D {

void Present(int flags) {
    Note("Plat3D::Present", kInvalidHandle, flags);
    Device::Present();
    S().presentedOnce = true;
    ShowFrameRate();
}

void Clear(std::uint32_t flags, std::uint32_t colour, float depth, std::uint32_t stencil) {
    Note("Plat3D::Clear", kInvalidHandle, flags, colour, depth, stencil);
    // Depth needs no clearing: every quad has the same depth and later
    // quads cover earlier ones.
    if ((flags & kClearTarget) != 0) {
        Device::Clear(colour);
    }
}

bool BeginScene() {
    Note("Plat3D::BeginScene", kInvalidHandle);
    return true;
}

void EndScene() { Note("Plat3D::EndScene", kInvalidHandle); }

void EnableAlphaBlend(int enable) {
    Note("Plat3D::EnableAlphaBlend", kInvalidHandle, enable);
    S().alphaBlend = enable != 0;
}

void SetBlendMode(int mode) {
    Note("Plat3D::SetBlendMode", kInvalidHandle, mode);
    if (mode >= 1 && mode <= 3) {
        S().blendMode = mode;
    }
}

void UseDepthStencil(PlatHandle surface) {
    Note("Plat3D::UseDepthStencil", surface);
    if (S().surfaces.Find(surface) != nullptr) {
        S().depthStencil = surface;
    }
}

bool BeginText(const char* face, int height) {
    NoteWithText("Plat3D::BeginText", kInvalidHandle, face, height);
    State& s = S();
    if (s.textOpen) {
        Device::CloseTextFont();
        s.textOpen = false;
    }
    // The device maps the Windows face names to installed fonts.
    const std::string& utf8Face = FaceName(s, face);
    if (!Device::OpenTextFont(utf8Face.c_str(), height)) {
        if (s.textFailuresLogged.insert(utf8Face).second) {
            Core::LogLine("fail", "no font for text face " + utf8Face);
        }
        return false;
    }
    s.textOpen = true;
    return true;
}

void PrintText(int x, int y, std::uint32_t colour, std::uint32_t background, const char* format, ...) {
    char text[kPrintTextBytes];
    text[0] = '\0';
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof(text), format, args);
        va_end(args);
    }
    NoteWithText("Plat3D::PrintText", kInvalidHandle, text, x, y, colour, background);
    if (!S().textOpen) {
        return;
    }
    const std::string utf8 = Core::Cp932ToUtf8(text);
    Device::DrawText(x, y, utf8.c_str(), colour, background);
}

void EndText() {
    Note("Plat3D::EndText", kInvalidHandle);
    State& s = S();
    if (s.textOpen) {
        Device::CloseTextFont();
        s.textOpen = false;
    }
}

}  // namespace Plat3D

namespace PlatSurface {

PlatHandle CreateDepthStencil(int width, int height, int format) {
    Note("PlatSurface::CreateDepthStencil", kInvalidHandle, width, height, format);
    if (width <= 0 || height <= 0) {
        Core::LogLine("fail", "depth stencil surface of size " + std::to_string(width) + "x" + std::to_string(height));
        return kInvalidHandle;
    }
    const PlatHandle h = S().surfaces.Add(Surface{width, height, format});
    Core::LogLine("create", "depth stencil surface " + std::to_string(h) + " (" + std::to_string(width) + "x" +
                                std::to_string(height) + ", format " + std::to_string(format) + ")");
    return h;
}

}  // namespace PlatSurface
