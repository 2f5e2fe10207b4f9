// Feeds arbitrary bytes to the picture decoder as a BMP file, in both
// formats and with each colour key the game passes. Whatever the bytes, a
// refusal says why and leaves no picture, and a decoded picture is inside
// the size limit, holds one texel per pixel and has every keyed texel clear.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/core.h"

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint32_t keys[] = {0, 0xFF000000u, 0xFFFFFFFFu};
    for (int format : {0, 1}) {
        for (std::uint32_t key : keys) {
            Core::Image image;
            std::string error;
            if (!Core::DecodeBmp(data, size, format, key, &image, &error)) {
                Check(!error.empty(), "a refusal says why");
                Check(image.width == 0 && image.height == 0 && image.argb.empty(), "a refusal leaves no picture");
                continue;
            }
            Check(image.width >= 1 && image.width <= Core::kMaxImageSide, "width inside the limit");
            Check(image.height >= 1 && image.height <= Core::kMaxImageSide, "height inside the limit");
            Check(image.argb.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height),
                  "one texel per pixel");
            for (std::uint32_t texel : image.argb) {
                Check(key == 0 || texel == 0 || (texel & 0x00FFFFFFu) != (key & 0x00FFFFFFu), "keyed texels clear");
                Check(format == 1 || texel == 0 || (texel >> 24) == 0xFF, "format 0 is opaque");
            }
        }
    }
    return 0;
}
