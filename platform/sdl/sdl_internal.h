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
// at the top. Clears, quads, text blocks and font sprites are kept in order
// as the frame is drawn and drawn into the picture when it is needed
// (Present, a read-back), by bands of rows on a few threads.
const std::uint32_t* FinishedPicture();
// The finished picture as an SDL surface (XRGB8888 over the same pixels).
SDL_Surface* FinishedPictureSurface();
int PictureWidth();
int PictureHeight();
// A rendered line of text into the picture at (x, y): copied, or blended
// with its own alpha and tinted by argb (colour and alpha modulation). The
// line must live until the picture is finished.
void BlitLine(SDL_Surface* line, int x, int y, bool blend, std::uint32_t argb);

// Work on rows [0, rows) shared by bands of rows on the band threads; job
// gets each band's rows [top, bottom) and returns when all are done.
using BandJob = void (*)(void* context, int top, int bottom);
void StartBands();
void StopBands();
void RunInBands(int rows, BandJob job, void* context);

// Rows [top, bottom) of a picture of width x height pixels that a quad may
// draw into; each row comes out as when the whole picture is drawn at once.
struct PictureRows {
    std::uint32_t* pixels;
    int width;
    int height;
    int top;
    int bottom;
};
// Draws one quad of the core (a parallelogram) with blend mode 0 to 3 and the
// alpha test per texel; quads off the rows or without a sensible picture
// (not a number, far off) draw nothing.
void RasterQuad(const PictureRows& target, const std::uint32_t* texels, int width, int height,
                const Device::Vertex corners[4], int mode);

// The picture scaled to dstW x dstH XRGB pixels at dst (pitch bytes a
// row), by bands: nearest when smooth is false (whole-number scales),
// otherwise linear between the four nearest pixels.
void ScalePicture(const std::uint32_t* src, int srcW, int srcH, std::uint8_t* dst, int pitch, int dstW, int dstH,
                  bool smooth);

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
