// Uncompressed Windows bitmaps, the only picture files the game has. Every
// read is checked against the file's size, so a cut or garbage file is
// refused rather than read past its end.
#include <cstring>
#include <string>

#include "platform/core/core_internal.h"

namespace {

// Built byte by byte, so neither the alignment of p nor the byte order of the machine matters. The
// caller checks that the bytes exist.
std::uint32_t Le16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8); }
std::uint32_t Le32(const std::uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }

constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiAlphaBitfields = 6;

// One colour channel of a 16- or 32-bit pixel: where it sits and how wide.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int width = 0;
};

// Finds the lowest set bit, then the length of the run of ones above it: 0x03E0 gives shift 5 and
// width 5. A zero mask returns early with width 0, since the search for a set bit would not end.
Channel MakeChannel(std::uint32_t mask) {
    Channel c;
    c.mask = mask;
    if (mask == 0) {
        return c;
    }
    while (((mask >> c.shift) & 1u) == 0) {
        ++c.shift;
    }
    // The bound of 32 comes first, because shifting a 32-bit value by 32 is undefined.
    while (c.shift + c.width < 32 && ((mask >> (c.shift + c.width)) & 1u) != 0) {
        ++c.width;
    }
    return c;
}

// The channel's value scaled to 0..255 (255 for a channel that is absent).
std::uint32_t Extract(const Channel& c, std::uint32_t pixel, std::uint32_t absent) {
    // This also keeps top from being 0 in the division below.
    if (c.width == 0) {
        return absent;
    }
    const std::uint32_t v = (pixel & c.mask) >> c.shift;
    const std::uint32_t top = (c.width >= 32) ? 0xFFFFFFFFu : ((1u << c.width) - 1u);
    // Adding half of top rounds to nearest: a 5-bit 16 gives (16 * 255 + 15) / 31 = 132, and 31
    // gives 255. The product needs 64 bits when the channel is wide.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(v) * 255u + top / 2) / top);
}

struct Layout {
    int width;
    int height;  // always positive
    bool topDown;
    int bits;
    // Counted from the start of the file, not from the end of the headers.
    std::size_t pixelOffset;
    // Includes the padding at the end of each stored row.
    std::size_t rowBytes;
    std::uint32_t palette[256];
    int paletteCount;
    bool masked;  // 16 and 32 bits: channels from masks
    Channel red;
    Channel green;
    Channel blue;
    Channel alpha;
};

// The masks of a 16- or 32-bit picture: BI_RGB's fixed layouts, or the ones
// the file gives (after a 40-byte header, or inside a larger one).
bool ReadMasks(const std::uint8_t* data, std::size_t size, std::uint32_t headerSize, std::uint32_t compression,
               Layout* layout) {
    std::uint32_t r = 0;
    std::uint32_t g = 0;
    std::uint32_t b = 0;
    std::uint32_t a = 0;
    if (compression == kBiRgb) {
        if (layout->bits == 16) {
            r = 0x7C00;
            g = 0x03E0;
            b = 0x001F;
        } else {
            // The fourth byte of a BI_RGB pixel is not alpha: such a picture
            // is opaque in both formats.
            r = 0x00FF0000;
            g = 0x0000FF00;
            b = 0x000000FF;
        }
    } else {
        // Byte 54 serves both cases: the masks follow a 40-byte header directly, and a larger
        // header holds them at the same place.
        const std::size_t at = kFileHeader + 40;
        // A header of 56 bytes or more has room for a fourth mask; with a 52-byte one and plain
        // bitfields only three are read and alpha counts as absent.
        const bool alphaMask = compression == kBiAlphaBitfields || headerSize >= 56;
        if (at + (alphaMask ? 16 : 12) > size) {
            return false;
        }
        r = Le32(data + at);
        g = Le32(data + at + 4);
        b = Le32(data + at + 8);
        a = alphaMask ? Le32(data + at + 12) : 0;
    }
    layout->masked = true;
    layout->red = MakeChannel(r);
    layout->green = MakeChannel(g);
    layout->blue = MakeChannel(b);
    layout->alpha = MakeChannel(a);
    return true;
}

bool Fail(std::string* error, const char* why) {
    *error = why;
    return false;
}

bool ReadPalette(const std::uint8_t* data, std::size_t size, std::size_t at, std::uint32_t count, int entryBytes,
                 Layout* layout) {
    // A count of 0 stands for the full palette, and a larger one is cut to it, so at 8 bits or
    // fewer the writes stay within the 256 entries.
    const int needed = 1 << layout->bits;
    if (count == 0 || count > static_cast<std::uint32_t>(needed)) {
        count = static_cast<std::uint32_t>(needed);
    }
    // Pixels may index past the count the file gives; those entries show as opaque black.
    for (int i = 0; i < 256; ++i) {
        layout->palette[i] = 0xFF000000u;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::size_t p = at + i * static_cast<std::size_t>(entryBytes);
        // Entries are stored blue, green, red. Only these three bytes are required, as the fourth
        // byte of a 4-byte entry is not read.
        if (p + 3 > size) {
            return false;
        }
        layout->palette[i] = 0xFF000000u | (static_cast<std::uint32_t>(data[p + 2]) << 16) |
                             (static_cast<std::uint32_t>(data[p + 1]) << 8) | data[p];
    }
    layout->paletteCount = static_cast<int>(count);
    return true;
}

// Fills the layout and proves that all pixel rows lie inside the file, which lets Texel read
// without checks of its own. The order matters: header size before header fields, bit depth before
// masks and palette, and dimensions before the byte counts.
bool ReadLayout(const std::uint8_t* data, std::size_t size, Layout* layout, std::string* error) {
    // 26 bytes cover the signature, the pixel offset at byte 10 and the header size at byte 14.
    if (size < kFileHeader + 12 || data[0] != 'B' || data[1] != 'M') {
        return Fail(error, "not a BMP file");
    }
    const std::uint32_t headerSize = Le32(data + kFileHeader);
    if (headerSize < 12 || kFileHeader + headerSize > size) {
        return Fail(error, "damaged BMP header");
    }
    // 64 bits wide, so that negating a height of -2147483648 below does not overflow.
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t planes = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t colours = 0;
    int entryBytes = 4;
    const std::uint8_t* h = data + kFileHeader;
    if (headerSize == 12) {  // OS/2 core header
        width = static_cast<std::int16_t>(Le16(h + 4));
        height = static_cast<std::int16_t>(Le16(h + 6));
        planes = Le16(h + 8);
        layout->bits = static_cast<int>(Le16(h + 10));
        entryBytes = 3;
    } else {
        if (headerSize < 40) {
            return Fail(error, "damaged BMP header");
        }
        width = static_cast<std::int32_t>(Le32(h + 4));
        height = static_cast<std::int32_t>(Le32(h + 8));
        planes = Le16(h + 12);
        layout->bits = static_cast<int>(Le16(h + 14));
        compression = Le32(h + 16);
        colours = Le32(h + 32);
    }
    if (planes != 1) {
        return Fail(error, "damaged BMP header");
    }
    const int bits = layout->bits;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        return Fail(error, "unsupported BMP bit depth");
    }
    const bool bitfields = compression == kBiBitfields || compression == kBiAlphaBitfields;
    // Masks are accepted only for 16 and 32 bits; run-length compressed pictures are refused here.
    if (compression != kBiRgb && !(bitfields && (bits == 16 || bits == 32))) {
        return Fail(error, "compressed BMP not supported");
    }
    layout->masked = false;
    if ((bits == 16 || bits == 32) && !ReadMasks(data, size, headerSize, compression, layout)) {
        return Fail(error, "truncated BMP colour masks");
    }
    // A negative height marks rows stored from the top down; the sign is kept in topDown and the
    // size made positive.
    layout->topDown = height < 0;
    if (height < 0) {
        height = -height;
    }
    if (width <= 0 || height <= 0 || width > Core::kMaxImageSide || height > Core::kMaxImageSide) {
        *error = "BMP size " + std::to_string(width) + "x" + std::to_string(height) + " out of range (1 to " +
                 std::to_string(Core::kMaxImageSide) + " on a side)";
        return false;
    }
    layout->width = static_cast<int>(width);
    layout->height = static_cast<int>(height);
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, so (120 + 31) /
    // 32 * 4 = 16 bytes for 15 used.
    layout->rowBytes = ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32) * 4;
    layout->pixelOffset = Le32(data + 10);
    layout->paletteCount = 0;
    if (bits <= 8 && !ReadPalette(data, size, kFileHeader + headerSize, colours, entryBytes, layout)) {
        return Fail(error, "truncated BMP palette");
    }
    const std::size_t pixelBytes = layout->rowBytes * static_cast<std::size_t>(height);
    // The offset is compared with size before the subtraction, which would otherwise wrap around.
    if (layout->pixelOffset < kFileHeader + 12 || layout->pixelOffset > size || size - layout->pixelOffset < pixelBytes) {
        return Fail(error, "truncated BMP pixels");
    }
    return true;
}

// Turns one stored pixel into ARGB. The row must come from a layout that ReadLayout accepted, and
// x must be below its width.
std::uint32_t Texel(const Layout& layout, const std::uint8_t* row, int x, int format) {
    switch (layout.bits) {
        case 1:
            // The leftmost pixel sits in the highest bit: x = 10 reads bit 5 of byte 1.
            return layout.palette[(row[x / 8] >> (7 - x % 8)) & 1];
        case 4:
            // Two pixels share a byte, the even x in the high half.
            return layout.palette[(row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F];
        case 8:
            return layout.palette[row[x]];
        case 24: {
            const std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
            return 0xFF000000u | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
        }
        default: {
            const std::uint32_t pixel = layout.bits == 16 ? Le16(row + static_cast<std::size_t>(x) * 2)
                                                          : Le32(row + static_cast<std::size_t>(x) * 4);
            // Only format 1 takes alpha from the file. A missing alpha mask gives 255, while a
            // missing colour mask gives 0.
            const std::uint32_t alpha = format == 1 ? Extract(layout.alpha, pixel, 0xFF) : 0xFF;
            return (alpha << 24) | (Extract(layout.red, pixel, 0) << 16) | (Extract(layout.green, pixel, 0) << 8) |
                   Extract(layout.blue, pixel, 0);
        }
    }
}

}  // namespace

namespace Core {

// Empties the image first, so a refused file leaves it at 0 by 0 without pixels. The error text is
// written only on failure.
bool DecodeBmp(const std::uint8_t* data, std::size_t size, int format, std::uint32_t colourKey, Image* image,
               std::string* error) {
    image->width = 0;
    image->height = 0;
    image->argb.clear();
    Layout layout{};
    if (data == nullptr || !ReadLayout(data, size, &layout, error)) {
        // ReadLayout was not run for null data, so the reason has to be set here.
        if (data == nullptr) {
            *error = "no data";
        }
        return false;
    }
    image->width = layout.width;
    image->height = layout.height;
    image->argb.resize(static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height));
    // A key of 0 turns keying off, so keying on black takes a nonzero top byte, as in 0xFF000000.
    const bool keyed = colourKey != 0;
    const std::uint32_t keyRgb = colourKey & 0x00FFFFFFu;
    for (int y = 0; y < layout.height; ++y) {
        // The output runs from the top down: in a bottom-up file of 600 rows, output row 0 comes
        // from file row 599.
        const int fileRow = layout.topDown ? y : layout.height - 1 - y;
        const std::uint8_t* row = data + layout.pixelOffset + layout.rowBytes * static_cast<std::size_t>(fileRow);
        std::uint32_t* out = image->argb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(layout.width);
        for (int x = 0; x < layout.width; ++x) {
            std::uint32_t texel = Texel(layout, row, x, format);
            // Alpha is left out of the comparison, so a match becomes fully transparent whatever
            // alpha it had.
            if (keyed && (texel & 0x00FFFFFFu) == keyRgb) {
                texel = 0;
            }
            out[x] = texel;
        }
    }
    return true;
}

}  // namespace Core
