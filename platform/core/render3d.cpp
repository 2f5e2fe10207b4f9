// Present, clear, scene brackets, blend state, the depth surface and the
// GDI-style text blocks.
#include <bit>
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

// The status display prints its gauge and score every frame, and the C
// library's formatting is most of that text's cost. Formats made only of
// plain bytes, %%, %s, %c, %d with a width and %f with a width and a
// precision of at most 3 are written here, byte for byte as vsnprintf would
// write them; any other format, and any value this cannot write exactly,
// goes to vsnprintf.
class TextFormatter {
public:
    TextFormatter(char* out, std::size_t size) : end_(out + size - 1), at_(out) {}

    // False when the format or a value needs vsnprintf.
    bool Format(const char* format, va_list args) {
        for (const char* f = format; *f != '\0'; ++f) {
            if (*f != '%') {
                if (!Put(*f)) {
                    return false;
                }
                continue;
            }
            ++f;
            // A leading 0 is the zero-padding flag, not a width.
            if (*f == '0') {
                return false;
            }
            int width = 0;
            while (*f >= '0' && *f <= '9' && width < 100) {
                width = width * 10 + (*f++ - '0');
            }
            int precision = -1;
            if (*f == '.') {
                ++f;
                precision = 0;
                while (*f >= '0' && *f <= '9' && precision < 100) {
                    precision = precision * 10 + (*f++ - '0');
                }
            }
            bool ok = false;
            switch (*f) {
                case '%': ok = width == 0 && precision < 0 && Put('%'); break;
                case 's': ok = width == 0 && precision < 0 && PutText(va_arg(args, const char*)); break;
                case 'c': ok = width == 0 && precision < 0 && Put(static_cast<char>(va_arg(args, int))); break;
                case 'd': ok = precision < 0 && PutInteger(va_arg(args, int), width); break;
                case 'f': ok = PutFixed(va_arg(args, double), width, precision < 0 ? 6 : precision); break;
                default: break;
            }
            if (!ok) {
                return false;
            }
        }
        *at_ = '\0';
        return true;
    }

private:
    bool Put(char c) {
        if (at_ == end_) {
            return false;
        }
        *at_++ = c;
        return true;
    }
    bool PutText(const char* text) {
        if (text == nullptr) {
            return false;
        }
        for (; *text != '\0'; ++text) {
            if (!Put(*text)) {
                return false;
            }
        }
        return true;
    }
    // digits: the number's decimal digits, most significant first.
    bool PutPadded(bool negative, const char* digits, int count, int width) {
        for (int pad = width - count - (negative ? 1 : 0); pad > 0; --pad) {
            if (!Put(' ')) {
                return false;
            }
        }
        if (negative && !Put('-')) {
            return false;
        }
        for (int i = 0; i < count; ++i) {
            if (!Put(digits[i])) {
                return false;
            }
        }
        return true;
    }
    bool PutInteger(int value, int width) {
        const bool negative = value < 0;
        std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(value))
                                           : static_cast<std::uint64_t>(value);
        char digits[24];
        char* first = digits + sizeof(digits);
        do {
            *--first = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        return PutPadded(negative, first, static_cast<int>(digits + sizeof(digits) - first), width);
    }
    // The value times 10^precision, rounded to the nearest integer and on a
    // tie to the even one, worked out exactly from the double's bits: its
    // mantissa m and exponent e, |value| = m * 2^e.
    bool PutFixed(double value, int width, int precision) {
        constexpr double kLargest = 2147483648.0;
        if (precision > 3 || !(value > -kLargest && value < kLargest)) {
            return false;
        }
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
        const bool negative = (bits >> 63) != 0;
        const int biased = static_cast<int>((bits >> 52) & 0x7FF);
        std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
        int exponent = -1074;
        if (biased != 0) {
            mantissa |= std::uint64_t{1} << 52;
            exponent = biased - 1075;
        }
        std::uint64_t scale = 1;
        for (int i = 0; i < precision; ++i) {
            scale *= 10;
        }
        // m < 2^53 and 10^precision < 2^10, so m * 10^precision < 2^63; and
        // below 2^31, e is at most -22. From a shift of 64 on, the rest is
        // under half a unit and the value rounds to 0.
        const std::uint64_t scaled = mantissa * scale;
        const int shift = -exponent;
        std::uint64_t units = 0;
        if (shift < 64) {
            units = scaled >> shift;
            const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
            const std::uint64_t half = std::uint64_t{1} << (shift - 1);
            if (rest > half || (rest == half && (units & 1) != 0)) {
                ++units;
            }
        }
        // Written from the last digit back: the decimals, the point, the
        // whole part.
        char digits[32];
        char* first = digits + sizeof(digits);
        for (int i = 0; i < precision; ++i, units /= 10) {
            *--first = static_cast<char>('0' + units % 10);
        }
        if (precision > 0) {
            *--first = '.';
        }
        do {
            *--first = static_cast<char>('0' + units % 10);
            units /= 10;
        } while (units != 0);
        return PutPadded(negative, first, static_cast<int>(digits + sizeof(digits) - first), width);
    }

    char* end_;
    char* at_;
};

// What PrintText's format and arguments come to, cut to the buffer.
void FormatText(char* text, std::size_t size, const char* format, va_list args) {
    va_list fast;
    va_copy(fast, args);
    const bool formatted = TextFormatter(text, size).Format(format, fast);
    va_end(fast);
    if (!formatted) {
        std::vsnprintf(text, size, format, args);
    }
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
        FormatText(text, sizeof(text), format, args);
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
