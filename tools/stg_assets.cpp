// stg_assets <folder>: writes placeholder assets for every picture, music
// stream and sound effect the game loads, so it can be played and looked at
// without the original files.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/assets.h"

namespace Assets {

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "stg_assets: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace Assets

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    if (!Assets::WritePictures(folder) || !Assets::WriteEffects(folder) || !Assets::WriteMusic(folder)) {
        return 1;
    }
    std::printf("placeholder assets written to %s\n", folder.c_str());
    return 0;
}
