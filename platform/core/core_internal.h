#pragma once
// State shared by the units of the platform core. Nothing outside
// platform/core includes this.
#include <cstdarg>
#include <cstdint>
#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <map>
#include <unordered_map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/core/device.h"
#include "platform/platform.h"

namespace CoreInternal {

// Handles are slot numbers drawn from one counter shared by every kind of
// object, and never reused: a released handle stays dead, and a handle of
// one kind can never reach an object of another by accident.
PlatHandle NextHandle();

// Lookups go through a small cache first: a frame looks up the same few
// dozen sprites and textures thousands of times.
template <typename T>
class HandleTable {
public:
    HandleTable() = default;
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    PlatHandle Add(T value) {
        const PlatHandle h = NextHandle();
        slots_.emplace(h, std::make_unique<T>(std::move(value)));
        return h;
    }
    T* Find(PlatHandle handle) {
        Cached& cached = cache_[handle % kCacheSize];
        if (cached.value != nullptr && cached.handle == handle) {
            return cached.value;
        }
        auto it = slots_.find(handle);
        if (it == slots_.end()) {
            return nullptr;
        }
        cached = Cached{handle, it->second.get()};
        return cached.value;
    }
    void Remove(PlatHandle handle) {
        Cached& cached = cache_[handle % kCacheSize];
        if (cached.handle == handle) {
            cached = Cached{};
        }
        slots_.erase(handle);
    }
    // Handles of live objects, oldest first.
    std::vector<PlatHandle> Live() const {
        std::vector<PlatHandle> out;
        out.reserve(slots_.size());
        for (const auto& slot : slots_) {
            out.push_back(slot.first);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    int LiveCount() const { return static_cast<int>(slots_.size()); }
    void Clear() {
        slots_.clear();
        std::fill(std::begin(cache_), std::end(cache_), Cached{});
    }

private:
    static constexpr PlatHandle kCacheSize = 64;
    struct Cached {
        PlatHandle handle = 0;
        T* value = nullptr;
    };
    std::unordered_map<PlatHandle, std::unique_ptr<T>> slots_;
    Cached cache_[kCacheSize];
};

struct Texture {
    std::string name;  // the game's file name as passed (CP932)
    std::uint32_t device = 0;
    int width = 0;
    int height = 0;
    int format = 0;
    std::uint32_t colourKey = 0;
    int refCount = 0;
};

struct Quad {
    Device::Vertex corners[4];
};

struct Sprite {
    PlatHandle texture = kInvalidHandle;
    bool queued = false;
    Quad queue{};
    bool flushed = false;
    Quad shown{};
};

struct Font {
    std::string face;  // CP932
    std::uint32_t device = 0;
    int size = 0;
};

struct QueuedText {
    std::string utf8;
    float x = 0;
    float y = 0;
    std::uint32_t colour = 0;
};

struct FontSprite {
    PlatHandle font = kInvalidHandle;
    std::uint32_t deviceFont = 0;
    std::vector<std::uint32_t> prepared;  // sorted code points
    int maxCharacters = 0;
    std::vector<QueuedText> queue;
    std::vector<QueuedText> shown;
};

struct Sound {
    std::string name;
    std::uint32_t device = 0;
    bool stream = false;
    float volume = 100.0f;
};

struct Surface {
    int width = 0;
    int height = 0;
    int format = 0;
};

struct Settings {
    std::uint32_t workMemory = 0;
    int guardedMode = 0;
    std::string appName;  // CP932
    int width = 800;
    int height = 600;
    bool windowed = true;
    bool showFrameRate = false;
    bool showStartupSteps = false;
    std::uint32_t services = 0;
    std::string logName;  // CP932
};

struct State {
    Settings settings;
    bool started = false;
    bool exitRequested = false;
    bool inactive = false;
    int framesRun = 0;
    PlatHandle nextHandle = 0;
    Core::MessageHandler handler = nullptr;

    bool alphaBlend = false;
    int blendMode = 1;
    PlatHandle depthStencil = kInvalidHandle;
    bool textOpen = false;
    std::set<std::string> textFailuresLogged;  // faces, so a missing font is logged once

    HandleTable<Texture> textures;
    std::map<std::string, PlatHandle> textureByName;
    HandleTable<Sprite> sprites;
    HandleTable<Font> fonts;
    HandleTable<FontSprite> fontSprites;
    HandleTable<Sound> sounds;
    HandleTable<Surface> surfaces;

    bool keys[256] = {};
    bool padPresent = false;
    PadState pad{};

    // Frame-rate figures in the window title, once a second when asked.
    std::uint64_t rateWindowStart = 0;
    int rateFrames = -1;  // -1 until the first present

    // Pacing: deadlines are anchor + n / fps seconds, so no error accumulates.
    int paceFps = 0;
    std::uint64_t paceAnchor = 0;
    std::uint64_t paceFrame = 0;
};

State& S();

// Announces a call to the device (the record device keeps it as its trace).
inline void Note(const char* op, PlatHandle handle, std::initializer_list<double> args, const char* text = nullptr) {
    Device::NoteCall(op, handle, args.size() == 0 ? nullptr : args.begin(), static_cast<int>(args.size()), text);
}

// Reads a whole game file (resolved against the file root); false with a
// reason when it cannot. maxBytes bounds what is read.
bool ReadGameFile(const char* cp932, std::vector<std::uint8_t>* bytes, std::string* fullPath, std::string* error,
                  std::size_t maxBytes);

// Shown name of a game text in the log: its UTF-8 form.
std::string Shown(const char* cp932);

void LogOpen();
void LogShutdownReport(const std::vector<std::string>& leftovers, const std::vector<std::string>& leaks);
void LogClose();
void LogReset();

// Per-unit resets and shutdown passes; each returns a line per object it freed.
void ResetInput();
std::vector<std::string> ShutdownSprites();
std::vector<std::string> ShutdownFontSprites();
std::vector<std::string> ShutdownFonts();
std::vector<std::string> ShutdownTextures();
std::vector<std::string> ShutdownSounds();
std::vector<std::string> ShutdownSurfaces();

}  // namespace CoreInternal
