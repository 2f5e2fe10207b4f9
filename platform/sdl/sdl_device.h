#pragma once
// What the SDL device offers beyond the device seam: read-back and picture
// files for tests and the screenshot hook, and the key table for its test.
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace SdlDevice {

// The current back buffer as 0xAARRGGBB, row 0 at the top; false before
// Start or when the renderer cannot read.
bool ReadPixels(std::vector<std::uint32_t>* argb, int* width, int* height);
// Writes 0xAARRGGBB pixels as an 8-bit RGBA PNG; false when the file fails.
bool WritePng(const std::string& path, const std::uint32_t* argb, int width, int height);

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
