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
bool StartDraw();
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
// Direct drawing of quads for the software renderer; false when the quad
// must go through SDL_RenderGeometry instead.
void StartRaster();
bool RasterQuad(const std::uint32_t* texels, int width, int height, const Device::Vertex corners[4], int mode);
// Called on every Present: ages the text cache.
void TextFrameDone();
// Joystick plug events seen by the event pump.
void JoystickAdded(int deviceIndex);
void JoystickRemoved(SDL_JoystickID id);

// Scripted keys of the test hook, applied at each input poll.
void LoadKeyScript(const char* path);
bool ScriptedKeyDown(int directInputCode);
void AdvanceKeyScript(int frame);

void Warn(const char* what, const char* detail);

}  // namespace SdlInternal
