// Textures from BMP files, one counted texture per file name.
#include "platform/core/core_internal.h"

using namespace CoreInternal;

namespace {

// Bigger than any picture of kMaxImageSide squared at 32 bits plus headers.
constexpr std::size_t kMaxBmpBytes =
    static_cast<std::size_t>(Core::kMaxImageSide) * Core::kMaxImageSide * 4u + 1024u * 1024u;

// Used for loads, releases and the shutdown list. The key is printed as eight hex digits, so black
// reads FF000000; with the closing zero that takes 9 of the 16 bytes.
std::string Describe(PlatHandle h, const Texture& t) {
    char key[16];
    std::snprintf(key, sizeof(key), "%08X", t.colourKey);
    return "texture " + std::to_string(h) + " " + Shown(t.name.c_str()) + " (" + std::to_string(t.width) + "x" +
           std::to_string(t.height) + ", format " + std::to_string(t.format) + ", key " + key + ")";
}

// The handle must be live. The count is not looked at here: Release calls this at zero, shutdown
// calls it whatever the count is.
void Destroy(PlatHandle h) {
    State& s = S();
    Texture* t = s.textures.Find(h);
    Device::DestroyTexture(t->device);
    // The name is read from the entry, so the index is cleaned before the entry goes. A name left
    // behind would lead the next load to a dead handle.
    s.textureByName.erase(t->name);
    s.textures.Remove(h);
}

}  // namespace

namespace CoreInternal {

std::vector<std::string> ShutdownTextures() {
    State& s = S();
    std::vector<std::string> freed;
    for (PlatHandle h : s.textures.Live()) {
        const Texture* t = s.textures.Find(h);
        // The count is the number of Release calls still owed, for example 2 after three loads and
        // one release.
        freed.push_back(Describe(h, *t) + ", " + std::to_string(t->refCount) + " load(s) not released");
        Destroy(h);
    }
    return freed;
}

}  // namespace CoreInternal

namespace Core {

int LiveTextures() { return S().textures.LiveCount(); }

// A live texture counts at least 1, so 0 means the handle is unknown.
int TextureRefCount(std::uint32_t texture) {
    const Texture* t = S().textures.Find(texture);
    return t == nullptr ? 0 : t->refCount;
}

// Only looks the name up; it does not count as a load and needs no Release.
std::uint32_t TextureHandleOf(const char* cp932File) {
    if (cp932File == nullptr) {
        return kInvalidHandle;
    }
    auto it = S().textureByName.find(cp932File);
    return it == S().textureByName.end() ? kInvalidHandle : it->second;
}

std::uint32_t DeviceTextureOf(std::uint32_t texture) {
    const Texture* t = S().textures.Find(texture);
    return t == nullptr ? 0 : t->device;
}

}  // namespace Core

namespace PlatTexture {

PlatHandle CreateFromFile(const char* file, int format, std::uint32_t colourKey) {
    NoteWithText("PlatTexture::CreateFromFile", kInvalidHandle, file, format, colourKey);
    State& s = S();
    if (file == nullptr) {
        Core::LogLine("fail", "texture without a file name");
        return kInvalidHandle;
    }
    // A second load of a name shares the first: its format and key hold.
    auto known = s.textureByName.find(file);
    if (known != s.textureByName.end()) {
        Texture* t = s.textures.Find(known->second);
        // Every successful call for a name has to be matched by one Release. The file is not read
        // again, so a changed file goes unnoticed while the texture lives.
        ++t->refCount;
        Core::LogLine("create", Describe(known->second, *t) + " shared, " + std::to_string(t->refCount) + " loads");
        return known->second;
    }
    std::vector<std::uint8_t> bytes;
    std::string path;
    std::string error;
    Core::Image image;
    // Decoding runs only if the read succeeded, so error holds the message of whichever step
    // failed.
    if (!ReadGameFile(file, &bytes, &path, &error, kMaxBmpBytes) ||
        !Core::DecodeBmp(bytes.data(), bytes.size(), format, colourKey, &image, &error)) {
        Core::LogLine("fail", "texture " + Shown(file) + ": " + error);
        return kInvalidHandle;
    }
    const std::uint32_t device = Device::CreateTexture(image.width, image.height, image.argb.data());
    if (device == 0) {
        Core::LogLine("fail", "texture " + Shown(file) + ": the device could not create it");
        return kInvalidHandle;
    }
    // Filled in only after the file, the picture and the device have all succeeded; a failed load
    // leaves neither an entry nor a name behind, and a later call tries again.
    Texture t;
    t.name = file;
    t.device = device;
    t.width = image.width;
    t.height = image.height;
    t.format = format;
    t.colourKey = colourKey;
    t.refCount = 1;
    const PlatHandle h = s.textures.Add(t);
    // Keeps the index in step with the table; the sharing above depends on it.
    s.textureByName[t.name] = h;
    Core::LogLine("create", Describe(h, t));
    if (ShowingStartupSteps()) {
        StartupStep("loaded " + Shown(file));
    }
    return h;
}

void Release(PlatHandle texture) {
    Note("PlatTexture::Release", texture);
    Texture* t = S().textures.Find(texture);
    if (t == nullptr) {
        return;
    }
    // After two loads the first Release goes from 2 to 1 and the handle stays good; the second
    // reaches 0 and destroys the texture.
    --t->refCount;
    if (t->refCount > 0) {
        Core::LogLine("release", Describe(texture, *t) + " released once, " + std::to_string(t->refCount) + " loads left");
        return;
    }
    Core::LogLine("release", Describe(texture, *t));
    Destroy(texture);
}

}  // namespace PlatTexture
