#pragma once
// State the SDL device units share. Only platform/sdl includes this.
#include <SDL.h>

#include <cstdint>

#include "platform/core/device.h"

namespace SdlInternal {

SDL_Renderer* Renderer();
SDL_Window* Window();
// Number of Present calls so far (the test hooks count frames with it).
int PresentedFrames();

// Per-unit start and stop, called by Device::Start/Stop in this order.
bool StartDraw(int width, int height);
void StopDraw();
bool StartText();
void StopText();
void StartSound();
void StopSound();
// While the window is inactive no frame runs: every effect and the music
// hold where they are and go on when it is active again.
void PauseSound(bool paused);
void StartInput();
void StopInput();

// The frame as the device draws it: width x height pixels 0x00RRGGBB, row 0
// at the top. Every quad, text block and font sprite is drawn into it, and
// Present shows it through the renderer.
std::uint32_t* PicturePixels();
int PictureWidth();
int PictureHeight();
// The picture as an SDL surface (XRGB8888 over the same pixels), for
// blitting rendered text into it.
SDL_Surface* PictureSurface();

// Rows [top, bottom) of a picture of width pixels a quad may draw into.
struct PictureRows {
    std::uint32_t* pixels;
    int width;
    int top;
    int bottom;
};
// Draws one quad of the core (a parallelogram) with blend mode 0 to 3 and the
// alpha test per texel; quads off the rows or without a sensible picture
// (not a number, far off) draw nothing.
void RasterQuad(const PictureRows& target, const std::uint32_t* texels, int width, int height,
                const Device::Vertex corners[4], int mode);

// Called on every Present: ages the text cache.
void TextFrameDone();
// One plain line of the start-up steps at (x, y) in the picture, white on
// its background; false when no font can draw it.
bool DrawStepLine(int x, int y, const char* utf8);
// Joystick plug events seen by the event pump.
void JoystickAdded(int deviceIndex);
void JoystickRemoved(SDL_JoystickID id);

// Scripted keys of the test hook, applied at each input poll.
void LoadKeyScript(const char* path);
bool ScriptedKeyDown(int directInputCode);
void AdvanceKeyScript(int frame);

void Warn(const char* what, const char* detail);

}  // namespace SdlInternal
