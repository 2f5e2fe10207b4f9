#pragma once
// What the SDL device offers beyond the device seam: read-back and picture
// files for tests, and the key table for its test.
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace SdlDevice {

// The game's window (null before Start), for tests and benchmarks that
// resize it or read what it shows.
SDL_Window* Window();

// The frame drawn so far (what the next Present shows) as 0xFFRRGGBB, row 0
// at the top, at the picture's own size whatever the window's; false before
// Start.
bool ReadPixels(std::vector<std::uint32_t>* argb, int* width, int* height);
// Writes pixels as an RGB PNG through SDL_image (alpha is dropped); false
// when the file cannot be written.
bool SavePng(const std::string& path, const std::uint32_t* argb, int width, int height);

// While on, every Present keeps a copy of what it puts in the window (read
// back before it is shown, so that it works on every renderer); ShownPixels
// gives the last one as 0xFFRRGGBB at the window's size.
void KeepShownPixels(bool keep);
bool ShownPixels(std::vector<std::uint32_t>* argb, int* width, int* height);

// SDL scancode behind a DirectInput key code; SDL_SCANCODE_UNKNOWN for a
// code the table does not know.
SDL_Scancode ScancodeForKey(int directInputCode);
// Windows virtual key for an SDL key, 0 when the game has no use for it.
std::uint32_t VirtualKeyFor(SDL_Keycode key);

// Tests: called at every input poll, before the joystick is read, with the
// number of frames presented so far; nullptr: none. A test plugs, moves and
// unplugs virtual joysticks here while the game runs.
using PollHook = void (*)(int presentedFrames);
void SetPollHook(PollHook hook);

// Benchmarks: called with the name of every platform call the game makes
// ("Plat3D::Present"), before it acts; nullptr: none.
using CallHook = void (*)(const char* op);
void SetCallHook(CallHook hook);

// Number of rendered text pictures kept between frames.
int CachedTextCount();

}  // namespace SdlDevice
