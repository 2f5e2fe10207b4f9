/*
 * Gives tests real files to load: folders on disk tied to an object's lifetime, and BMP, WAV and
 * Ogg-like contents built as byte vectors in memory. The builders touch no disk; their result can
 * go to TempFolder::Write or straight to a decoder. Both header writers go through the
 * little-endian helpers, so the bytes do not depend on the host's byte order. CurrentFolder
 * changes the working directory of the whole process, so nested objects must end in reverse order.
 */
#include "tests/support/test_files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace TestSupport {

namespace {

// Low byte first; bits above the sixteenth are dropped by the casts, so 0x12345 gives 45 23.
void Put16(std::vector<std::uint8_t>* out, std::uint32_t v) {
    out->push_back(static_cast<std::uint8_t>(v));
    out->push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>* out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

// The process id keeps test programs running side by side apart, the counter keeps the objects
// within one process apart.
TempFolder::TempFolder(const std::string& name) {
    const char* base = std::getenv("STG_TEST_TMP");
    fs::path root = base != nullptr && *base != '\0' ? fs::path(base) : fs::temp_directory_path() / "stg-tests";
    static int counter = 0;
    fs::path p = root / (name + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::error_code ec;
    // Clears what an earlier process with the same id may have left. Errors here and in the
    // creation are dropped; they show later, when Write returns false.
    fs::remove_all(p, ec);
    fs::create_directories(p, ec);
    path_ = p.string();
}

TempFolder::~TempFolder() {
    // The error_code form keeps a failed removal from throwing out of the destructor, which would
    // end the program.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// An absolute argument would replace the folder instead of being joined to it.
std::string TempFolder::File(const std::string& relativeUtf8) const { return (fs::path(path_) / relativeUtf8).string(); }

bool TempFolder::Write(const std::string& relativeUtf8, const std::vector<std::uint8_t>& bytes) const {
    return Write(relativeUtf8, std::string(bytes.begin(), bytes.end()));
}

bool TempFolder::Write(const std::string& relativeUtf8, const std::string& bytes) const {
    const fs::path p = fs::path(path_) / relativeUtf8;
    std::error_code ec;
    // A failure needs no check here: the stream then does not open, and its state makes the result
    // false.
    fs::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool TempFolder::Exists(const std::string& relativeUtf8) const { return fs::exists(fs::path(path_) / relativeUtf8); }

// A missing file and an empty one both give ""; Exists tells them apart.
std::string TempFolder::Read(const std::string& relativeUtf8) const {
    std::ifstream in(fs::path(path_) / relativeUtf8, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The old folder is stored before the change. A bad path throws, and the current folder then stays
// as it was.
CurrentFolder::CurrentFolder(const std::string& path) : previous_(fs::current_path().string()) {
    fs::current_path(path);
}

CurrentFolder::~CurrentFolder() {
    std::error_code ec;
    fs::current_path(previous_, ec);
}

std::vector<std::uint8_t> BmpBytes(int width, int height, int bits, const std::vector<std::uint32_t>& pixels,
                                   bool topDown) {
    std::vector<std::uint32_t> palette;
    if (bits <= 8) {
        // Colours are numbered in order of first appearance, without their top byte, and the
        // lookup below must mask the same way.
        for (std::uint32_t p : pixels) {
            if (std::find(palette.begin(), palette.end(), p & 0xFFFFFF) == palette.end()) {
                palette.push_back(p & 0xFFFFFF);
            }
        }
        palette.resize(std::size_t{1} << bits, 0);
    }
    // Rows are padded to whole 4-byte units: 3 pixels at 24 bits are 72 bits, so 12 bytes, 3 of
    // them padding.
    const std::size_t rowBytes = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    const std::uint32_t pixelOffset = 14 + 40 + static_cast<std::uint32_t>(palette.size()) * 4;
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(rowBytes * height);
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(&out, pixelOffset + pixelBytes);
    Put32(&out, 0);
    Put32(&out, pixelOffset);
    Put32(&out, 40);
    Put32(&out, static_cast<std::uint32_t>(width));
    Put32(&out, static_cast<std::uint32_t>(topDown ? -height : height));
    Put16(&out, 1);
    Put16(&out, static_cast<std::uint32_t>(bits));
    Put32(&out, 0);
    Put32(&out, pixelBytes);
    Put32(&out, 2835);
    Put32(&out, 2835);
    Put32(&out, static_cast<std::uint32_t>(palette.size()));
    Put32(&out, 0);
    for (std::uint32_t c : palette) {
        Put32(&out, c);
    }
    for (int fileRow = 0; fileRow < height; ++fileRow) {
        const int y = topDown ? fileRow : height - 1 - fileRow;
        // Zeros serve as the padding, and the packed indices below are ORed into them.
        std::vector<std::uint8_t> row(rowBytes, 0);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            if (bits == 24 || bits == 32) {
                const std::size_t at = static_cast<std::size_t>(x) * (bits / 8);
                row[at] = static_cast<std::uint8_t>(p);
                row[at + 1] = static_cast<std::uint8_t>(p >> 8);
                row[at + 2] = static_cast<std::uint8_t>(p >> 16);
                if (bits == 32) {
                    row[at + 3] = static_cast<std::uint8_t>(p >> 24);
                }
            } else {
                const auto index = static_cast<std::uint32_t>(
                    std::find(palette.begin(), palette.end(), p & 0xFFFFFF) - palette.begin());
                const int perByte = 8 / bits;
                // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x =
                // 1 by 0.
                const int shift = 8 - bits * (x % perByte + 1);
                row[static_cast<std::size_t>(x / perByte)] |= static_cast<std::uint8_t>(index << shift);
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

std::vector<std::uint8_t> WavBytes(int samples) {
    std::vector<std::uint8_t> out;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples) * 2;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // Everything after these first 8 bytes: 800 samples give 1600 data bytes, so 1636 here and
    // 1644 in the file.
    Put32(&out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(&out, 16);
    Put16(&out, 1);
    Put16(&out, 1);
    Put32(&out, 22050);
    Put32(&out, 44100);
    Put16(&out, 2);
    Put16(&out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(&out, dataBytes);
    for (int i = 0; i < samples; ++i) {
        const double v = std::sin(i * 2.0 * 3.141592653589793 * 440.0 / 22050.0) * 8000.0;
        // The mask drops the sign extension, so -1 is written as FF FF.
        Put16(&out, static_cast<std::uint32_t>(static_cast<std::int16_t>(v)) & 0xFFFF);
    }
    return out;
}

// Built at its full size first: growing a short vector here sets off a false
// -Wstringop-overread in GCC 12 once the tests link with LTO.
std::vector<std::uint8_t> OggLikeBytes() {
    std::vector<std::uint8_t> out(64, 0);
    const std::uint8_t head[] = {'O', 'g', 'g', 'S', 0, 2};
    std::copy(std::begin(head), std::end(head), out.begin());
    return out;
}

}  // namespace TestSupport
