// Shift-JIS (CP932) to UTF-8 at the platform's edge: file names, font faces,
// window titles and the texts the game draws.
#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "platform/core/core_internal.h"

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// iconv's "CP932" keeps 0x5C as the backslash and 0x8160 as the wave dash;
// "SHIFT_JIS" would turn them into the yen sign and another character.
class Cp932Converter {
public:
    Cp932Converter() : cd_(iconv_open("UTF-8", "CP932")) {}
    ~Cp932Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(cd_);
        }
    }
    std::string Convert(const char* in) {
        std::string out;
        if (in == nullptr) {
            return out;
        }
        // Bytes below 0x80 before the first lead byte are ASCII in CP932
        // too: the game's numbers and most of its status texts need no
        // converter.
        std::size_t ascii = 0;
        while (in[ascii] != '\0' && static_cast<unsigned char>(in[ascii]) < 0x80) {
            ++ascii;
        }
        out.assign(in, ascii);
        in += ascii;
        std::size_t left = std::strlen(in);
        if (left == 0) {
            return out;
        }
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            return out + AsciiOnly(in, left);
        }
        // The status display's score ends in the same kanji every frame.
        if (lastIn_ == in) {
            return out + lastOut_;
        }
        lastIn_.assign(in, left);
        const std::size_t before = out.size();
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in);
        char buffer[256];
        while (left > 0) {
            char* dst = buffer;
            std::size_t room = sizeof(buffer);
            std::size_t r = iconv(cd_, &src, &left, &dst, &room);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            if (r == static_cast<std::size_t>(-1)) {
                if (errno == E2BIG) {
                    continue;
                }
                // A byte that is not CP932, or a lead byte cut short: skip it.
                out += kReplacement;
                ++src;
                --left;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        lastOut_.assign(out, before);
        return out;
    }

private:
    static std::string AsciiOnly(const char* in, std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) {
            unsigned char c = static_cast<unsigned char>(in[i]);
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else {
                out += kReplacement;
            }
        }
        return out;
    }
    iconv_t cd_;
    // The text after the ASCII start of the last text converted, and what
    // it became.
    std::string lastIn_;
    std::string lastOut_;
};

void AppendUtf8(std::string* out, std::uint32_t cp) {
    if (cp < 0x80) {
        *out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out += static_cast<char>(0xC0 | (cp >> 6));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out += static_cast<char>(0xE0 | (cp >> 12));
        *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out += static_cast<char>(0xF0 | (cp >> 18));
        *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

namespace Core {

std::string Cp932ToUtf8(const char* cp932) {
    static Cp932Converter converter;
    return converter.Convert(cp932);
}

std::vector<std::uint32_t> Utf8ToCodePoints(const std::string& utf8) {
    std::vector<std::uint32_t> out;
    std::size_t i = 0;
    const std::size_t n = utf8.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        int extra = 0;
        std::uint32_t cp = 0;
        std::uint32_t minimum = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
            minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
            minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
            minimum = 0x10000;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = i + static_cast<std::size_t>(extra) < n;
        for (int k = 1; ok && k <= extra; ++k) {
            unsigned char d = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            if ((d & 0xC0) != 0x80) {
                ok = false;
            } else {
                cp = (cp << 6) | (d & 0x3F);
            }
        }
        if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string CodePointsToUtf8(const std::vector<std::uint32_t>& codePoints) {
    std::string out;
    for (std::uint32_t cp : codePoints) {
        AppendUtf8(&out, cp > 0x10FFFF ? 0xFFFD : cp);
    }
    return out;
}

}  // namespace Core
