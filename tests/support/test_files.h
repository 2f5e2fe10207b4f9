#pragma once
// Files for tests that load pictures and sounds: a temporary folder and
// small writers of BMP and WAV files.
#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

// A fresh, empty folder under $STG_TEST_TMP (or the system's temp folder),
// removed with everything in it when the object goes.
class TempFolder {
public:
    explicit TempFolder(const std::string& name = "test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    // Full path of a file in the folder; relativeUtf8 uses '/'.
    std::string File(const std::string& relativeUtf8) const;
    // Writes a file (making its folders); false when it cannot.
    bool Write(const std::string& relativeUtf8, const std::vector<std::uint8_t>& bytes) const;
    bool Write(const std::string& relativeUtf8, const std::string& bytes) const;
    bool Exists(const std::string& relativeUtf8) const;
    std::string Read(const std::string& relativeUtf8) const;  // "" when missing

private:
    std::string path_;
};

// Makes a folder the current directory, and the previous one current again
// when the object goes.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& path);
    ~CurrentFolder();
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::string previous_;
};

// An uncompressed BMP. pixels are 0x00RRGGBB (32 bits: 0xAARRGGBB), row 0 at
// the top, width * height of them. bits 24 or 32 store them directly; 1, 4
// and 8 build a palette of the distinct colours (at most 2^bits of them).
// topDown writes a negative height.
std::vector<std::uint8_t> BmpBytes(int width, int height, int bits, const std::vector<std::uint32_t>& pixels,
                                   bool topDown = false);
// A valid 16-bit mono PCM WAV of the given samples (a short tone).
std::vector<std::uint8_t> WavBytes(int samples = 800);
// Bytes that begin like an Ogg file; the record device checks no more.
std::vector<std::uint8_t> OggLikeBytes();

}  // namespace TestSupport
