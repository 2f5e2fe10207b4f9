#pragma once
// The seam between platform/core and a device. platform/sdl and
// platform/record each define every function here; CMake links one of them.
// The core keeps all game-visible rules (handles, counting, queues, blend
// state, alpha test, paths, logging); a device only does what hardware does.
#include <cstdint>
#include <string>

#include "common/pad_state.h"

namespace Device {

struct Settings {
    const char* appNameUtf8;  // window title and the single-copy lock name
    int width;
    int height;
    bool windowed;
    bool showFrameRate;
};

// Takes the lock that keeps a second copy of the game (by its app name) from
// running, before the game writes any file; idempotent. False, with the
// reason in *why, when another copy holds it. Stop releases it.
bool ClaimSingleCopy(const char* appNameUtf8, std::string* why);

// Opens the window, renderer, audio and input. False when the devices could
// not start (or another copy of the game already runs).
bool Start(const Settings& settings);
void Stop();

enum class EventKind { None, KeyDown, Quit, Activated, Deactivated };
struct Event {
    EventKind kind;
    std::uint32_t virtualKey;  // Windows virtual key for KeyDown (27 Escape)
};
// Next pending window event; false when there is none. When block is true the
// device waits for one (used while the window is inactive).
bool NextEvent(Event* event, bool block);

// Monotonic microseconds, and a sleep; the record device's clock is fake.
std::uint64_t NowMicros();
void SleepMicros(std::uint64_t micros);
// What rand() is seeded with once the devices have started: on the real
// device the time of day in fine steps, so no two runs repeat their
// patterns; on the record device its fake clock, so tests repeat.
unsigned RandomSeed();

void SetWindowTitle(const char* utf8);

// Textures from 0xAARRGGBB pixels, row 0 at the top. Returns a device id > 0,
// or 0 on failure.
std::uint32_t CreateTexture(int width, int height, const std::uint32_t* argb);
void DestroyTexture(std::uint32_t texture);

struct Vertex {
    float x;
    float y;
    float u;  // texels
    float v;
    std::uint32_t argb;
};
// Blend mode 1 alpha, 2 additive, 3 multiply; 0 draws opaque (blending off).
// Corners in order top-left, top-right, bottom-right, bottom-left of the
// source rectangle. The core has already dropped quads that the alpha test
// removes whole; the device drops texels whose final alpha is 8 or less.
void DrawQuad(std::uint32_t texture, const Vertex corners[4], int blendMode);

void Clear(std::uint32_t argb);
void Present();
// One line of the start-up steps (a device started, a file loaded), shown on
// the window until the first Present; the core calls it only while the game
// asks for the steps to be shown.
void ShowStartupStep(const char* utf8);

// Text blocks. faceUtf8 is the game's face name in UTF-8 ("ＭＳ 明朝"); the
// device maps it to an installed font. OpenTextFont false: no font at all.
bool OpenTextFont(const char* faceUtf8, int pixelHeight);
// Opaque box behind the text; colours 0x00BBGGRR as the game passes them.
void DrawText(int x, int y, const char* utf8, std::uint32_t colourBgr, std::uint32_t backgroundBgr);
void CloseTextFont();

// Fonts for font sprites; 0 on failure.
std::uint32_t CreateGlyphFont(const char* faceUtf8, int size, bool italic, bool bold);
void DestroyGlyphFont(std::uint32_t font);
bool GlyphProvided(std::uint32_t font, std::uint32_t codepoint);
// Draws utf8 (already filtered to prepared characters) at x, y with 0xAARRGGBB.
void DrawGlyphs(std::uint32_t font, float x, float y, const char* utf8, std::uint32_t argb);

// Sound. Effects come from WAV bytes; streams from an Ogg Vorbis file path.
// 0 on failure.
// False when the machine gave the game no audio output: then no sound loads.
bool AudioAvailable();
bool OggAvailable();
std::uint32_t CreateEffect(const char* path);
std::uint32_t CreateStream(const char* path);
void PlaySound(std::uint32_t sound, bool looped);
void StopSound(std::uint32_t sound);
bool SoundPlaying(std::uint32_t sound);
void SetSoundVolume(std::uint32_t sound, float volume0to100);
void DestroySound(std::uint32_t sound);

void PollInput();
// The state of every key at the last PollInput, by DirectInput code, in one
// call: true while held.
void ReadKeys(bool keys[256]);
// Fills pad from joystick index; false (and pad all zeros) when none.
bool ReadJoystick(int index, PadState* pad);

// Every game-visible platform call as the game made it, announced by the
// core before it acts: the record device keeps these as its trace, the real
// device ignores them.
void NoteCall(const char* op, std::uint32_t handle, const double* args, int argCount, const char* text);
// Whether the device wants NoteCall at all: the core reads it before it
// gathers a call's arguments, and announces only Plat::PumpMessages while
// it is false (the real device, and the record device with its trace off).
extern bool gNoteCalls;

// Folder that relative game paths are opened from ("" for the current one).
const char* FileRoot();

}  // namespace Device
