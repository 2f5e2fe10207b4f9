#pragma once
// The test device: draws nothing, keeps a trace of every platform call that
// draws, plays or changes state, plays scripted input and runs frames on a
// fake clock, so that Main itself can run inside a test.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/pad_state.h"

namespace Record {

struct TraceEntry {
    int frame;                 // number of Plat::PumpMessages calls that returned true so far
    std::string op;            // the platform call, e.g. "PlatSprite::QueueQuad"
    std::uint32_t handle;      // first handle argument, or 0xFFFFFFFF when the call has none
    std::vector<double> args;  // the remaining numeric arguments in call order
    std::string text;          // string argument as passed (CP932); PrintText: the formatted text
};

// Back to a fresh device: empty trace, no keys, no joystick, no hooks, window
// active, StartDevices succeeds, text fonts available, clock at 0, file root
// unchanged. Call it at the start of every test that uses the platform.
void Reset();

const std::vector<TraceEntry>& Trace();
void ClearTrace();
// Entries whose op is exactly op (in order).
std::vector<TraceEntry> TraceOf(const std::string& op);

// Input seen by PlatInput after the next Poll.
void SetKey(int directInputCode, bool down);
void ReleaseAllKeys();
void SetJoystick(const PadState* pad);  // nullptr: no joystick attached

// Messages delivered to HandleMessage inside the next Plat::PumpMessages.
void PostKeyDown(std::uint32_t virtualKey);
void PostQuit();
// While inactive, Plat::PumpMessages does not return: it calls the frame hook
// (with the same frame number) until a hook makes the window active again.
void SetActive(bool active);

// Called at the start of every Plat::PumpMessages with the number of frames
// run so far; tests script keys, messages and checks here.
void SetFrameHook(std::function<void(int frame)> hook);
// Plat::PumpMessages returns false once this many frames have run (-1: never).
void EndAfterFrames(int frames);
int FramesRun();

void SetStartDevicesResult(bool ok);
void SetTextAvailable(bool available);
void SetOggAvailable(bool available);
// As a machine without audio output (the core then loads no sound).
void SetAudioAvailable(bool available);
// Folder the game's relative file names are opened from.
void SetFileRoot(const std::string& folder);

std::uint64_t NowMicros();  // the fake clock
bool SoundPlaying(std::uint32_t deviceSound);

// --- Additions (the lines above stay as they are) ---

// The fake clock starts at 0 on Reset and moves only when the core sleeps
// (by at least 1 us per sleep). Plat::StartDevices seeds rand() from this
// clock, so a test that wants another repeatable sequence sets the clock
// before StartDevices; by default every run draws the same numbers.
void SetClockMicros(std::uint64_t micros);
// Every sleep lasts this much longer than asked, as on a loaded machine
// (default 0; Reset brings it back).
void SetSleepOvershoot(std::uint64_t micros);

// The trace, the drawn quads and the drawn texts each keep at most this many
// entries (default 2000000, some hundreds of MB; a busy stage frame makes a
// few thousand): past it the oldest half is dropped, so a long run cannot
// exhaust memory. Reset brings back the default. Tests of long runs check
// each frame in the frame hook and ClearTrace as they go.
void SetTraceLimit(std::size_t entries);

// While off, the device keeps no trace, drawn quads or drawn texts; every
// call still takes effect (hooks run, sounds play, the clock moves). For
// benchmarks that measure the game rather than the recording. Reset turns
// it back on.
void SetTracing(bool on);

// A running hash of everything the device was given to show or play, in
// order: every quad drawn (texture, corners, texels, colours, blend mode),
// every clear and present, every text block and font sprite text, every
// sound played or stopped and every volume set. Kept with tracing on or
// off, so that a run without the trace can be held against one with it.
// Reset starts it afresh.
std::uint64_t OutputHash();

// Reset also makes the game's HandleMessage the message handler when the
// test links the game (so Main called directly still ends on Escape); tests
// of the platform alone set one with Core::SetMessageHandler (core.h).

// What reached the device, for tests of the core's drawing rules.
struct DrawnQuad {
    int frame;
    std::uint32_t texture;  // device texture id
    float x[4];             // corners: top-left, top-right, bottom-right, bottom-left
    float y[4];             // of the source rectangle
    float u[4];
    float v[4];
    std::uint32_t argb;  // quad colour (0xAARRGGBB)
    int blendMode;       // 0 blending off, 1 alpha, 2 additive, 3 multiply
};
const std::vector<DrawnQuad>& DrawnQuads();
struct DrawnText {
    int frame;
    bool glyphs;            // false: a text block (DrawText); true: a font sprite (DrawGlyphs)
    std::uint32_t font;     // glyph font id (0 for text blocks)
    float x;
    float y;
    std::string utf8;
    std::uint32_t colour;      // 0x00BBGGRR for text blocks, 0xAARRGGBB for glyphs
    std::uint32_t background;  // text blocks only
};
const std::vector<DrawnText>& DrawnTexts();
// Device sounds played so far (id and looped), in order.
struct PlayedSound {
    int frame;
    std::uint32_t sound;
    bool looped;
};
const std::vector<PlayedSound>& PlayedSounds();
float SoundVolume(std::uint32_t deviceSound);
// Pixels of a device texture as the core made them (0xAARRGGBB, row 0 at
// the top); false when no such texture is alive.
bool TexturePixels(std::uint32_t deviceTexture, int* width, int* height, std::vector<std::uint32_t>* argb);
int LiveDeviceTextures();
int LiveDeviceSounds();
int LiveGlyphFonts();
// Code points the glyph fonts do not provide (by default all are provided).
void SetMissingGlyphs(const std::vector<std::uint32_t>& codePoints);
// Number of Device::Clear calls and their last colour; Present calls.
int ClearCount();
std::uint32_t LastClearColour();
int PresentCount();
// The start-up steps the core showed (UTF-8 lines, in order); kept apart
// from the trace, which holds the game's own calls only.
const std::vector<std::string>& StartupSteps();
bool DeviceStarted();
std::string WindowTitle();

}  // namespace Record
