#pragma once
// State shared by the units of the platform core. Nothing outside
// platform/core includes this.
#include <cstdarg>
#include <cstdint>
#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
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

// Objects by handle. A frame looks up the same few dozen sprites and
// textures thousands of times, so a lookup is two array reads: the handle's
// page of kPageSize slots, then its slot. A page goes when its last object
// does; as handles only rise, pages of long-dead handles never come back.
// The draw pass makes its four calls on one sprite in a row, and records of
// one family share their sprite and texture, so the object found last is
// kept beside the table and a lookup of the same handle is one compare.
template <typename T>
class HandleTable {
public:
    HandleTable() = default;
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    PlatHandle Add(T value) {
        const PlatHandle h = NextHandle();
        const std::size_t page = h / kPageSize;
        if (page >= pages_.size()) {
            pages_.resize(page + 1);
        }
        if (pages_[page] == nullptr) {
            pages_[page] = std::make_unique<Page>();
        }
        pages_[page]->slots[h % kPageSize] = std::make_unique<T>(std::move(value));
        ++pages_[page]->live;
        ++live_;
        return h;
    }
    T* Find(PlatHandle handle) const {
        if (handle == lastHandle_) {
            return last_;
        }
        const std::size_t page = handle / kPageSize;
        if (page >= pages_.size() || pages_[page] == nullptr) {
            return nullptr;
        }
        T* found = pages_[page]->slots[handle % kPageSize].get();
        if (found != nullptr) {
            lastHandle_ = handle;
            last_ = found;
        }
        return found;
    }
    void Remove(PlatHandle handle) {
        if (Find(handle) == nullptr) {
            return;
        }
        lastHandle_ = kInvalidHandle;
        last_ = nullptr;
        std::unique_ptr<Page>& page = pages_[handle / kPageSize];
        page->slots[handle % kPageSize].reset();
        --live_;
        if (--page->live == 0) {
            page.reset();
        }
    }
    // Handles of live objects, oldest first.
    std::vector<PlatHandle> Live() const {
        std::vector<PlatHandle> out;
        out.reserve(static_cast<std::size_t>(live_));
        for (std::size_t page = 0; page < pages_.size(); ++page) {
            for (PlatHandle slot = 0; pages_[page] != nullptr && slot < kPageSize; ++slot) {
                if (pages_[page]->slots[slot] != nullptr) {
                    out.push_back(static_cast<PlatHandle>(page) * kPageSize + slot);
                }
            }
        }
        return out;
    }
    int LiveCount() const { return live_; }
    void Clear() {
        pages_.clear();
        live_ = 0;
        lastHandle_ = kInvalidHandle;
        last_ = nullptr;
    }

private:
    static constexpr PlatHandle kPageSize = 256;
    struct Page {
        std::unique_ptr<T> slots[kPageSize];
        int live = 0;
    };
    std::vector<std::unique_ptr<Page>> pages_;
    int live_ = 0;
    // Only live objects are kept here, and the invalid handle finds nothing.
    mutable PlatHandle lastHandle_ = kInvalidHandle;
    mutable T* last_ = nullptr;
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

// The queue and the quad shown share two buffers: a flush makes the
// queue's buffer the shown one, and the next quad queued goes to the other,
// so a quad is written once, where Render reads it, and never copied.
struct Sprite {
    PlatHandle texture = kInvalidHandle;
    bool queued = false;
    bool flushed = false;
    int queueBuffer = 0;
    int shownBuffer = 0;
    Quad buffers[2]{};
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
    bool startFailed = false;  // the last StartDevices failed, so the run ends as a failure
    bool exitRequested = false;
    bool inactive = false;
    int framesRun = 0;
    bool presentedOnce = false;  // the start-up steps end at the first Present
    PlatHandle nextHandle = 0;
    Core::MessageHandler handler = nullptr;

    bool alphaBlend = false;
    int blendMode = 1;
    PlatHandle depthStencil = kInvalidHandle;
    bool textOpen = false;
    std::set<std::string> textFailuresLogged;  // faces, so a missing font is logged once
    std::map<std::string, std::string, std::less<>> textFaceNames;  // CP932 face to UTF-8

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

// The one platform state. A plain global rather than a function's static,
// so that the calls of the draw pass reach it without a guard; nothing
// calls the platform before main.
extern State gState;
inline State& S() { return gState; }

// The start-up steps are shown while the game asks for them, from the
// devices' start until the first frame is presented; StartupStep shows one
// line (UTF-8) then and does nothing otherwise.
inline bool ShowingStartupSteps() {
    const State& s = S();
    return s.settings.showStartupSteps && s.started && !s.presentedOnce;
}
void StartupStep(const std::string& utf8);

// Announces a call to the device (the record device keeps it as its trace):
// the call's name, its first handle, its other numbers in call order and
// its text. When the device wants no notes the numbers are not even
// gathered, and the gathering is kept out of line, so the calls of the draw
// pass cost only what they do. Out of line but not cold: the tests run with
// the trace on, and GCC builds a cold function for size.
template <typename... Numbers>
[[gnu::noinline]] void NoteNumbers(const char* op, PlatHandle handle, const char* text, Numbers... numbers) {
    const double args[sizeof...(numbers) + 1] = {static_cast<double>(numbers)...};
    Device::NoteCall(op, handle, sizeof...(numbers) == 0 ? nullptr : args, static_cast<int>(sizeof...(numbers)),
                     text);
}

template <typename... Numbers>
inline void NoteWithText(const char* op, PlatHandle handle, const char* text, Numbers... numbers) {
    if (Device::gNoteCalls) [[unlikely]] {
        NoteNumbers(op, handle, text, numbers...);
    }
}

template <typename... Numbers>
inline void Note(const char* op, PlatHandle handle, Numbers... numbers) {
    NoteWithText(op, handle, nullptr, numbers...);
}

// Reads a whole game file (resolved against the file root); false with a
// reason when it cannot. maxBytes bounds what is read.
bool ReadGameFile(const char* cp932, std::vector<std::uint8_t>* bytes, std::string* fullPath, std::string* error,
                  std::size_t maxBytes);

// True for a plain file (links followed); false when missing.
bool IsRegularFile(const std::string& path);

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
