// The game names its files as Windows paths in Shift-JIS, relative to the
// program's folder; here they become UTF-8 paths with '/' under the file root.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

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

// Only A to Z fold: the bytes of UTF-8 characters must match exactly.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringAsciiCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return i == a.size() && b[i] == '\0';
}

std::vector<std::string> Segments(const std::string& relative) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos) {
            end = relative.size();
        }
        segments.push_back(relative.substr(start, end - start));
        start = end + 1;
    }
    return segments;
}

// Names in folder that equal segment but for ASCII case, in byte order so
// that the choice does not depend on the file system's listing.
std::vector<std::string> CaseVariants(const std::string& folder, const std::string& segment) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0 &&
            segment != entry->d_name && SameIgnoringAsciiCase(segment, entry->d_name)) {
            names.emplace_back(entry->d_name);
        }
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Segment by segment below folder (which is "" or ends in '/'): the exact
// name first, then its case variants; the path found goes to *found.
bool FindIgnoringCase(const std::string& folder, const std::vector<std::string>& segments, std::size_t at,
                      std::string* found) {
    if (at == segments.size()) {
        return access(folder.empty() ? "." : folder.c_str(), F_OK) == 0;
    }
    const bool last = at + 1 == segments.size();
    std::vector<std::string> names = CaseVariants(folder, segments[at]);
    names.insert(names.begin(), segments[at]);
    for (const std::string& name : names) {
        const std::string path = folder + name + (last ? "" : "/");
        if (access(path.c_str(), F_OK) == 0 && FindIgnoringCase(path, segments, at + 1, found)) {
            if (last) {
                *found = path;
            }
            return true;
        }
    }
    return false;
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
    if (access(fullPath->c_str(), F_OK) == 0) {
        return true;
    }
    // Windows names ignore case, and files copied from a Windows folder keep
    // the case they had there: "TEX\Title.BMP" serves "tex\title.bmp".
    std::string found;
    if (FindIgnoringCase(root, Segments(relative), 0, &found)) {
        LogLine("info", relative + ": not found as named, using " + found.substr(root.size()));
        *fullPath = found;
    }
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
    // Opened without waiting, and read only when it is a plain file: a FIFO
    // or a device named like a picture would hold the game's start for ever.
    const int fd = ::open(fullPath->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = "file not found";
        return false;
    }
    struct stat info {};
    std::FILE* file = nullptr;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        file = ::fdopen(fd, "rb");
    }
    if (file == nullptr) {
        ::close(fd);
        *error = "not a regular file";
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

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace CoreInternal
