// The record device: the device seam on memory, a fake clock and a script.
#include "platform/record/record.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <set>

#include "platform/core/core.h"
#include "platform/core/device.h"

// The game's message handler, when the test links the game.
bool HandleMessage(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam) __attribute__((weak));

namespace {

// A hook that never reactivates the window would hang the test: after this
// many hook calls while inactive the device closes the window instead.
constexpr int kMaxInactiveHookCalls = 100000;
// Applies separately to the trace, the quads and the texts; SetTraceLimit changes it.
constexpr std::size_t kDefaultTraceLimit = 2000000;
// A few busy frames' worth of entries are kept for reuse after ClearTrace.
constexpr std::size_t kMaxSpareEntries = 65536;

// The pixels are kept so that TexturePixels can show a test what was handed to the device.
struct TextureData {
    int width;
    int height;
    std::vector<std::uint32_t> argb;
};

// Holds what was last asked for. No sound ends by itself here: once started, playing stays true
// until StopSound, however far the clock moves.
struct SoundData {
    bool stream;
    bool playing;
    bool looped;
    float volume;
};

// Everything that Reset puts back by assigning a fresh State. The file root, the output hash and
// gNoteCalls live outside it.
struct State {
    std::vector<Record::TraceEntry> trace;
    // Entries ClearTrace let go of, kept so that their strings and argument
    // lists are reused instead of allocated again on every call.
    std::vector<Record::TraceEntry> spareEntries;
    std::vector<Record::DrawnQuad> quads;
    std::vector<Record::DrawnText> texts;
    std::vector<Record::PlayedSound> played;
    // The test writes the scripted values and the game reads the polled ones; PollInput copies
    // between them. A key set by a test is therefore not seen before the next poll.
    bool scriptedKeys[256] = {};
    bool polledKeys[256] = {};
    bool joystick = false;
    PadState scriptedPad{};
    PadState polledPad{};
    bool polledJoystick = false;
    std::deque<Device::Event> events;
    bool active = true;
    std::function<void(int)> hook;
    // Negative means the run is not ended by a frame count.
    int endAfter = -1;
    bool startResult = true;
    bool textAvailable = true;
    bool oggAvailable = true;
    bool audioAvailable = true;
    bool started = false;
    // In microseconds. It moves only through SleepMicros and SetClockMicros, so timing does not
    // depend on the speed of the machine.
    std::uint64_t clock = 0;
    std::uint64_t sleepOvershoot = 0;
    std::string title;
    std::map<std::uint32_t, TextureData> textures;
    std::map<std::uint32_t, SoundData> sounds;
    std::set<std::uint32_t> glyphFonts;
    std::set<std::uint32_t> missingGlyphs;
    // Textures, sounds and glyph fonts draw from this one counter, so an id of one kind is not
    // also an id of another. It starts at 1 because 0 reports failure.
    std::uint32_t nextId = 1;
    bool textOpen = false;
    int clears = 0;
    std::uint32_t lastClear = 0;
    int presents = 0;
    std::vector<std::string> startupSteps;
    std::size_t traceLimit = kDefaultTraceLimit;
};

// A plain global, so that the thousands of calls a frame makes reach it
// without a guard; nothing calls the device before main.
State gRecord;
State& R() { return gRecord; }

// Not part of State, so a folder set once survives Reset.
std::string gFileRoot;

// The output hash: each event is a tag word and its values, folded in 64
// bits at a time; cheap enough to run on every quad of a benchmark.
constexpr std::uint64_t kOutputHashSeed = 0x243F6A8885A308D3ull;
std::uint64_t gOutputHash = kOutputHashSeed;

// These numbers go into the hash. Reordering them, or inserting one in the middle, changes the
// hash of the same output.
enum class Output : std::uint32_t { Quad = 1, Clear, Present, Text, Glyphs, Play, Stop, Volume };

// Multiplying by an odd number and folding the high bits down can both be undone, so neither step
// loses state. Each result feeds the next, which makes the hash depend on the order of events.
void Mix(std::uint64_t word) {
    gOutputHash = (gOutputHash ^ word) * 0x9E3779B97F4A7C15ull;
    gOutputHash ^= gOutputHash >> 29;
}

// Puts two 32-bit values side by side: Pair(1, 5) is 0x0000000100000005.
std::uint64_t Pair(std::uint32_t high, std::uint32_t low) { return (std::uint64_t{high} << 32) | low; }

// The exact bit pattern, so even the smallest change of a coordinate reaches the hash; 0.0 and
// -0.0 count as different.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

void MixEvent(Output kind, std::uint32_t value) { Mix(Pair(static_cast<std::uint32_t>(kind), value)); }

// The length goes in first, then the bytes in groups of eight, the last group filled up with
// zeros. A text of 10 bytes gives three words: 10, bytes 0 to 7, and bytes 8 and 9. Null counts as
// empty.
void MixText(const char* text) {
    const std::size_t n = text != nullptr ? std::strlen(text) : 0;
    Mix(n);
    for (std::size_t at = 0; at < n; at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text + at, std::min<std::size_t>(8, n - at));
        Mix(word);
    }
}

// Drops the oldest half once a list passes the limit.
template <typename T>
void Bound(std::vector<T>* list) {
    const std::size_t limit = R().traceLimit;
    if (limit > 0 && list->size() > limit) {
        // With a limit of 1000, the 1001st entry drops the oldest 501 and leaves 500. Cutting half
        // at once means the costly shift happens once in many additions. A limit of 0 lets the
        // list grow.
        list->erase(list->begin(), list->begin() + static_cast<std::ptrdiff_t>(list->size() - limit / 2));
    }
}

// Tests for magic at the start and, unless magic2 is null, for magic2 at offset at. Both must lie
// within the first 16 bytes; a file that cannot be opened is a mismatch.
bool FileStartsWith(const char* path, const char* magic, std::size_t at, const char* magic2) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        return false;
    }
    char head[16] = {};
    const std::size_t got = std::fread(head, 1, sizeof(head), f);
    std::fclose(f);
    const std::size_t n = std::strlen(magic);
    if (got < n || std::memcmp(head, magic, n) != 0) {
        return false;
    }
    if (magic2 != nullptr) {
        const std::size_t n2 = std::strlen(magic2);
        // RIFF with WAVE at 8 needs at least 12 bytes read. As got is at most 16, the comparison
        // stays inside head.
        return got >= at + n2 && std::memcmp(head + at, magic2, n2) == 0;
    }
    return true;
}

// Runs for every noted call, so the first letters are compared in place and most names are settled
// by the fifth, the colon. The tests stop at the first difference, so a short name is not read
// past its end.
bool IsPumpMessages(const char* op) {
    return op[0] == 'P' && op[1] == 'l' && op[2] == 'a' && op[3] == 't' && op[4] == ':' &&
           std::strcmp(op, "Plat::PumpMessages") == 0;
}

// The entry still carries the contents of its earlier use; the caller has to overwrite every
// field.
Record::TraceEntry SpareEntry() {
    std::vector<Record::TraceEntry>& spare = R().spareEntries;
    if (spare.empty()) {
        return Record::TraceEntry{};
    }
    Record::TraceEntry entry = std::move(spare.back());
    spare.pop_back();
    return entry;
}

__attribute__((noinline)) void AddTraceEntry(const char* op, std::uint32_t handle, const double* args, int argCount, const char* text) {
    State& r = R();
    Record::TraceEntry entry = SpareEntry();
    entry.frame = Core::FramesRun();
    entry.op.assign(op);
    entry.handle = handle;
    // Cleared even when there are no arguments, as a reused entry may hold old ones. Clearing and
    // assigning keep the memory already allocated, which is the gain of the spare list.
    entry.args.clear();
    if (args != nullptr && argCount > 0) {
        entry.args.assign(args, args + argCount);
    }
    entry.text.assign(text != nullptr ? text : "");
    r.trace.push_back(std::move(entry));
    Bound(&r.trace);
}

void RunHook() {
    if (R().hook) {
        // A copy: the hook may replace itself.
        std::function<void(int)> hook = R().hook;
        hook(Core::FramesRun());
    }
}

}  // namespace

namespace Device {

// The trace is on until a test turns it off.
bool gNoteCalls = true;

bool Start(const Settings& settings) {
    State& r = R();
    // A scripted failure leaves started and the title as they were.
    if (!r.startResult) {
        return false;
    }
    r.started = true;
    r.title = settings.appNameUtf8 != nullptr ? settings.appNameUtf8 : "";
    return true;
}

// Tests run many games side by side: no copy is ever refused.
bool ClaimSingleCopy(const char*, std::string*) { return true; }

void Stop() { R().started = false; }

// Queued events come first, then the scripted end. Without block it returns false when there is
// neither; with block it runs the hook until one of them turns up.
bool NextEvent(Event* event, bool block) {
    State& r = R();
    int hookCalls = 0;
    for (;;) {
        if (!r.events.empty()) {
            *event = r.events.front();
            r.events.pop_front();
            return true;
        }
        // Nothing is used up here, so once the frame count is reached each call that finds the
        // queue empty reports Quit again.
        if (r.endAfter >= 0 && Core::FramesRun() >= r.endAfter) {
            *event = Event{EventKind::Quit, 0};
            return true;
        }
        if (!block) {
            return false;
        }
        // Blocked while inactive: the test's script is the only thing that
        // can happen, so the hook runs again with the same frame number.
        if (++hookCalls > kMaxInactiveHookCalls) {
            *event = Event{EventKind::Quit, 0};
            return true;
        }
        // The hook may post an event, for example through SetActive(true), which the next round of
        // the loop then finds.
        RunHook();
    }
}

std::uint64_t NowMicros() { return R().clock; }

// Even a sleep of 0 moves the clock by 1, so a loop that sleeps until a given time gets there.
// With an overshoot of 20, a sleep of 500 adds 520.
void SleepMicros(std::uint64_t micros) { R().clock += std::max<std::uint64_t>(micros, 1) + R().sleepOvershoot; }

unsigned RandomSeed() {
    const std::uint64_t now = R().clock;
    // Comes from the fake clock, so equal clocks give equal seeds and a run can be repeated. The
    // upper half is folded in before the cast cuts it off.
    return static_cast<unsigned>(now ^ (now >> 32));
}

void SetWindowTitle(const char* utf8) { R().title = utf8 != nullptr ? utf8 : ""; }

std::uint32_t CreateTexture(int width, int height, const std::uint32_t* argb) {
    if (width <= 0 || height <= 0 || argb == nullptr) {
        return 0;
    }
    State& r = R();
    const std::uint32_t id = r.nextId++;
    // Copies the pixels, so the caller's buffer is not needed afterwards. The width is widened
    // before the multiplication, which keeps the product from overflowing int.
    TextureData t{width, height, std::vector<std::uint32_t>(argb, argb + static_cast<std::size_t>(width) * height)};
    r.textures[id] = std::move(t);
    return id;
}

void DestroyTexture(std::uint32_t texture) { R().textures.erase(texture); }

// The hash takes in the colour of all four corners, while the recorded quad keeps only the first
// one's.
void DrawQuad(std::uint32_t texture, const Vertex corners[4], int blendMode) {
    MixEvent(Output::Quad, texture);
    Mix(static_cast<std::uint32_t>(blendMode));
    for (int i = 0; i < 4; ++i) {
        Mix(Pair(Bits(corners[i].x), Bits(corners[i].y)));
        Mix(Pair(Bits(corners[i].u), Bits(corners[i].v)));
        Mix(corners[i].argb);
    }
    // Hashing comes before this test, so the output hash is the same with tracing on or off.
    if (!gNoteCalls) {
        return;
    }
    Record::DrawnQuad q{};
    q.frame = Core::FramesRun();
    q.texture = texture;
    for (int i = 0; i < 4; ++i) {
        q.x[i] = corners[i].x;
        q.y[i] = corners[i].y;
        q.u[i] = corners[i].u;
        q.v[i] = corners[i].v;
    }
    q.argb = corners[0].argb;
    q.blendMode = blendMode;
    R().quads.push_back(q);
    Bound(&R().quads);
}

void Clear(std::uint32_t argb) {
    MixEvent(Output::Clear, argb);
    ++R().clears;
    R().lastClear = argb;
}

void Present() {
    MixEvent(Output::Present, 0);
    ++R().presents;
}

void ShowStartupStep(const char* utf8) { R().startupSteps.emplace_back(utf8 != nullptr ? utf8 : ""); }

// Face and height play no part; only the script decides whether text can be opened.
bool OpenTextFont(const char* /*faceUtf8*/, int /*pixelHeight*/) {
    R().textOpen = R().textAvailable;
    return R().textOpen;
}

void DrawText(int x, int y, const char* utf8, std::uint32_t colourBgr, std::uint32_t backgroundBgr) {
    MixEvent(Output::Text, colourBgr);
    Mix(Pair(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)));
    Mix(backgroundBgr);
    MixText(utf8);
    if (!gNoteCalls) {
        return;
    }
    // Both kinds of text share one list. False and font 0 mark text drawn with the opened text
    // font; DrawGlyphs stores true and its font id.
    R().texts.push_back(Record::DrawnText{Core::FramesRun(), false, 0, static_cast<float>(x), static_cast<float>(y),
                                          utf8 != nullptr ? utf8 : "", colourBgr, backgroundBgr});
    Bound(&R().texts);
}

void CloseTextFont() { R().textOpen = false; }

std::uint32_t CreateGlyphFont(const char* /*faceUtf8*/, int /*size*/, bool /*italic*/, bool /*bold*/) {
    State& r = R();
    if (!r.textAvailable) {
        return 0;
    }
    const std::uint32_t id = r.nextId++;
    r.glyphFonts.insert(id);
    return id;
}

void DestroyGlyphFont(std::uint32_t font) { R().glyphFonts.erase(font); }

// A live font has every character except those named by SetMissingGlyphs, which apply to all fonts
// alike.
bool GlyphProvided(std::uint32_t font, std::uint32_t codepoint) {
    return R().glyphFonts.count(font) != 0 && R().missingGlyphs.count(codepoint) == 0;
}

void DrawGlyphs(std::uint32_t font, float x, float y, const char* utf8, std::uint32_t argb) {
    MixEvent(Output::Glyphs, font);
    Mix(Pair(Bits(x), Bits(y)));
    Mix(argb);
    MixText(utf8);
    if (!gNoteCalls) {
        return;
    }
    R().texts.push_back(Record::DrawnText{Core::FramesRun(), true, font, x, y, utf8 != nullptr ? utf8 : "", argb, 0});
    Bound(&R().texts);
}

bool AudioAvailable() { return R().audioAvailable; }

// As on the SDL device, no decoder is started without audio output.
bool OggAvailable() { return R().audioAvailable && R().oggAvailable; }

// Only the header is looked at, nothing is decoded: a file of 12 bytes with the right marks
// passes.
std::uint32_t CreateEffect(const char* path) {
    if (path == nullptr || !FileStartsWith(path, "RIFF", 8, "WAVE")) {
        return 0;
    }
    State& r = R();
    const std::uint32_t id = r.nextId++;
    r.sounds[id] = SoundData{false, false, false, 100.0f};
    return id;
}

std::uint32_t CreateStream(const char* path) {
    State& r = R();
    if (!r.oggAvailable || path == nullptr || !FileStartsWith(path, "OggS", 0, nullptr)) {
        return 0;
    }
    const std::uint32_t id = r.nextId++;
    r.sounds[id] = SoundData{true, false, false, 100.0f};
    return id;
}

// An unknown id leaves no mark in the hash or in the list of played sounds.
void PlaySound(std::uint32_t sound, bool looped) {
    auto it = R().sounds.find(sound);
    if (it == R().sounds.end()) {
        return;
    }
    MixEvent(Output::Play, sound);
    Mix(looped ? 1 : 0);
    it->second.playing = true;
    it->second.looped = looped;
    // Recorded with tracing off as well, unlike quads and texts.
    R().played.push_back(Record::PlayedSound{Core::FramesRun(), sound, looped});
}

void StopSound(std::uint32_t sound) {
    auto it = R().sounds.find(sound);
    if (it != R().sounds.end()) {
        // Hashed even if the sound was already stopped: the hash follows the calls, not the
        // changes they make.
        MixEvent(Output::Stop, sound);
        it->second.playing = false;
    }
}

bool SoundPlaying(std::uint32_t sound) {
    auto it = R().sounds.find(sound);
    return it != R().sounds.end() && it->second.playing;
}

void SetSoundVolume(std::uint32_t sound, float volume0to100) {
    auto it = R().sounds.find(sound);
    if (it != R().sounds.end()) {
        MixEvent(Output::Volume, sound);
        Mix(Bits(volume0to100));
        it->second.volume = volume0to100;
    }
}

void DestroySound(std::uint32_t sound) { R().sounds.erase(sound); }

// Keys and joystick are taken over together, so all reads until the next poll agree. Without a
// joystick the polled pad is cleared, so no old buttons remain.
void PollInput() {
    State& r = R();
    std::memcpy(r.polledKeys, r.scriptedKeys, sizeof(r.polledKeys));
    r.polledJoystick = r.joystick;
    r.polledPad = r.joystick ? r.scriptedPad : PadState{};
}

void ReadKeys(bool keys[256]) { std::memcpy(keys, R().polledKeys, sizeof(R().polledKeys)); }

bool ReadJoystick(int index, PadState* pad) {
    if (pad == nullptr) {
        return false;
    }
    State& r = R();
    // Only joystick 0 exists. On this failure the pad is cleared, so the caller does not go on
    // with old input.
    if (index != 0 || !r.polledJoystick) {
        *pad = PadState{};
        return false;
    }
    *pad = r.polledPad;
    return true;
}

void NoteCall(const char* op, std::uint32_t handle, const double* args, int argCount, const char* text) {
    // Both the trace and IsPumpMessages read op as a string, so null is replaced first.
    if (op == nullptr) {
        op = "";
    }
    if (gNoteCalls) {
        AddTraceEntry(op, handle, args, argCount, text);
    }
    // The script hangs on this one call and runs with tracing off too. The trace entry is added
    // before it, so a hook that clears the trace also drops the call that started it.
    if (IsPumpMessages(op)) {
        RunHook();
    }
}

// The pointer holds until SetFileRoot changes the folder.
const char* FileRoot() { return gFileRoot.c_str(); }

}  // namespace Device

namespace Record {

void Reset() {
    // This also drops the hook, the waiting events and the spare entries, so a test sets its
    // script after Reset.
    R() = State{};
    Device::gNoteCalls = true;
    gOutputHash = kOutputHashSeed;
    Core::Reset();
    // The handler is declared weak: its address is null when no game is linked, and the core then
    // gets no handler.
    Core::SetMessageHandler(&HandleMessage != nullptr ? &HandleMessage : nullptr);
}

const std::vector<TraceEntry>& Trace() { return R().trace; }

// Moves entries to the spare list until that holds kMaxSpareEntries, and frees the rest. With
// 65000 spare and 2000 in the trace, 536 are moved and 1464 freed.
void ClearTrace() {
    State& r = R();
    const std::size_t room = kMaxSpareEntries - std::min(kMaxSpareEntries, r.spareEntries.size());
    const auto keep = r.trace.begin() + static_cast<std::ptrdiff_t>(std::min(room, r.trace.size()));
    r.spareEntries.insert(r.spareEntries.end(), std::make_move_iterator(r.trace.begin()),
                          std::make_move_iterator(keep));
    r.trace.clear();
}

// Returns copies, which outlive ClearTrace; Trace gives a reference to the list that is still
// changing.
std::vector<TraceEntry> TraceOf(const std::string& op) {
    std::vector<TraceEntry> out;
    for (const TraceEntry& e : R().trace) {
        if (e.op == op) {
            out.push_back(e);
        }
    }
    return out;
}

void SetKey(int directInputCode, bool down) {
    if (directInputCode >= 0 && directInputCode < 256) {
        R().scriptedKeys[directInputCode] = down;
    }
}

void ReleaseAllKeys() { std::memset(R().scriptedKeys, 0, sizeof(R().scriptedKeys)); }

// Null unplugs the joystick. The pad is copied, and the game sees either change after the next
// PollInput.
void SetJoystick(const PadState* pad) {
    R().joystick = pad != nullptr;
    R().scriptedPad = pad != nullptr ? *pad : PadState{};
}

// Queues a window event only. The key state that ReadKeys returns is set apart from this, by
// SetKey.
void PostKeyDown(std::uint32_t virtualKey) { R().events.push_back(Device::Event{Device::EventKind::KeyDown, virtualKey}); }

void PostQuit() { R().events.push_back(Device::Event{Device::EventKind::Quit, 0}); }

void SetActive(bool active) {
    State& r = R();
    // Asking for the present state again posts no second event.
    if (r.active == active) {
        return;
    }
    r.active = active;
    r.events.push_back(Device::Event{active ? Device::EventKind::Activated : Device::EventKind::Deactivated, 0});
}

void SetFrameHook(std::function<void(int frame)> hook) { R().hook = std::move(hook); }

void EndAfterFrames(int frames) { R().endAfter = frames; }

int FramesRun() { return Core::FramesRun(); }

void SetStartDevicesResult(bool ok) { R().startResult = ok; }

void SetTextAvailable(bool available) { R().textAvailable = available; }

void SetOggAvailable(bool available) { R().oggAvailable = available; }

void SetAudioAvailable(bool available) { R().audioAvailable = available; }

void SetFileRoot(const std::string& folder) { gFileRoot = folder; }

std::uint64_t NowMicros() { return R().clock; }

bool SoundPlaying(std::uint32_t deviceSound) { return Device::SoundPlaying(deviceSound); }

void SetClockMicros(std::uint64_t micros) { R().clock = micros; }

void SetSleepOvershoot(std::uint64_t micros) { R().sleepOvershoot = micros; }

// The lists are not cut here but when they next grow; 0 removes the limit.
void SetTraceLimit(std::size_t entries) { R().traceLimit = entries; }

void SetTracing(bool on) { Device::gNoteCalls = on; }

std::uint64_t OutputHash() { return gOutputHash; }

const std::vector<DrawnQuad>& DrawnQuads() { return R().quads; }

const std::vector<DrawnText>& DrawnTexts() { return R().texts; }

const std::vector<PlayedSound>& PlayedSounds() { return R().played; }

// An unknown sound gives 0, which cannot be told from one set to silence.
float SoundVolume(std::uint32_t deviceSound) {
    auto it = R().sounds.find(deviceSound);
    return it != R().sounds.end() ? it->second.volume : 0.0f;
}

// On false the three outputs are left untouched.
bool TexturePixels(std::uint32_t deviceTexture, int* width, int* height, std::vector<std::uint32_t>* argb) {
    auto it = R().textures.find(deviceTexture);
    if (it == R().textures.end()) {
        return false;
    }
    *width = it->second.width;
    *height = it->second.height;
    *argb = it->second.argb;
    return true;
}

int LiveDeviceTextures() { return static_cast<int>(R().textures.size()); }

int LiveDeviceSounds() { return static_cast<int>(R().sounds.size()); }

int LiveGlyphFonts() { return static_cast<int>(R().glyphFonts.size()); }

void SetMissingGlyphs(const std::vector<std::uint32_t>& codePoints) {
    // Replaces the earlier set instead of adding to it, so an empty list makes every glyph
    // available again.
    R().missingGlyphs = std::set<std::uint32_t>(codePoints.begin(), codePoints.end());
}

int ClearCount() { return R().clears; }

std::uint32_t LastClearColour() { return R().lastClear; }

int PresentCount() { return R().presents; }

const std::vector<std::string>& StartupSteps() { return R().startupSteps; }

bool DeviceStarted() { return R().started; }

std::string WindowTitle() { return R().title; }

}  // namespace Record
