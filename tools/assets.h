#pragma once
// The placeholder generator's pieces: pictures drawn into BMP files, tones
// into WAV files and looping tunes into Ogg Vorbis files.
#include <cstdint>
#include <string>
#include <vector>

namespace Assets {

// Writes every picture the game loads under folder; false on the first
// file that cannot be written.
bool WritePictures(const std::string& folder);
// snd00.wav to snd17.wav.
bool WriteEffects(const std::string& folder);
// The music streams under ogg/.
bool WriteMusic(const std::string& folder);

// Creates the folders of path and writes bytes to it.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Little-endian words, as BMP and WAV headers hold them.
inline void Put16(std::vector<std::uint8_t>* out, std::uint32_t v) {
    out->push_back(static_cast<std::uint8_t>(v));
    out->push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(std::vector<std::uint8_t>* out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace Assets
