// The game names its files as Windows paths in Shift-JIS, relative to the
// program's folder; here they become UTF-8 paths with '/' under the file root.
#include <cstdio>

#include "platform/core/core_internal.h"

namespace {

// Only names below the file root are opened: no absolute paths, no drive
// letters and no ".." steps, whatever text reaches the loaders.
bool SafeRelative(const std::string& path) {
    if (path.empty() || path[0] == '/' || path.find(':') != std::string::npos) {
        return false;
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) {
            return false;
        }
        start = end + 1;
    }
    return path.back() != '/';
}

}  // namespace

namespace Core {

bool GamePathToUtf8(const char* cp932, std::string* utf8) {
    utf8->clear();
    if (cp932 == nullptr) {
        return false;
    }
    // Converted first: in CP932 a 0x5C byte can be the second byte of a
    // character, which the conversion keeps whole.
    std::string path = Cp932ToUtf8(cp932);
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    if (!SafeRelative(path)) {
        return false;
    }
    *utf8 = path;
    return true;
}

bool ResolveGamePath(const char* cp932, std::string* fullPath) {
    std::string relative;
    if (!GamePathToUtf8(cp932, &relative)) {
        fullPath->clear();
        return false;
    }
    std::string root = Device::FileRoot() != nullptr ? Device::FileRoot() : "";
    if (!root.empty() && root.back() != '/') {
        root += '/';
    }
    *fullPath = root + relative;
    return true;
}

}  // namespace Core

namespace CoreInternal {

std::string Shown(const char* cp932) { return cp932 == nullptr ? std::string("(null)") : Core::Cp932ToUtf8(cp932); }

bool ReadGameFile(const char* cp932, std::vector<std::uint8_t>* bytes, std::string* fullPath, std::string* error,
                  std::size_t maxBytes) {
    bytes->clear();
    if (!Core::ResolveGamePath(cp932, fullPath)) {
        *error = "not a file name inside the program's folder";
        return false;
    }
    std::FILE* file = std::fopen(fullPath->c_str(), "rb");
    if (file == nullptr) {
        *error = "file not found";
        return false;
    }
    std::uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        std::size_t got = std::fread(chunk, 1, sizeof(chunk), file);
        if (bytes->size() + got > maxBytes) {
            *error = "file too large";
            ok = false;
            break;
        }
        bytes->insert(bytes->end(), chunk, chunk + got);
        if (got < sizeof(chunk)) {
            if (std::ferror(file)) {
                *error = "read error";
                ok = false;
            }
            break;
        }
    }
    std::fclose(file);
    if (!ok) {
        bytes->clear();
    }
    return ok;
}

}  // namespace CoreInternal
