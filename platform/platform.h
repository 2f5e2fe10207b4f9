#pragma once
// The one interface through which the game reaches the platform: window,
// frame pacing, drawing, text, sound and input. Plain types only.
#include <cstdint>

#include "common/pad_state.h"

using PlatHandle = std::uint32_t;
constexpr PlatHandle kInvalidHandle = 0xFFFFFFFFu;

// Destination in pixels or source in texels of one quad.
struct PlatRect {
    float x;
    float y;
    float w;
    float h;
};

// The three functions the game supplies; the platform calls them by name.
bool Init();
bool HandleMessage(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam);
std::uint32_t Main(std::uint32_t instance, std::uint32_t showCommand);

constexpr std::uint32_t kMessageKeyDown = 0x100;
constexpr std::uint32_t kVirtualKeyEscape = 27;

namespace Plat {
// Settings, called from Init before any device exists.
void SetWorkMemory(std::uint32_t bytes, int guardedMode);
void SetAppName(const char* name);
void SetScreenMode(int width, int height, int windowed);
void ShowFrameRate();
void ShowStartupSteps(int show);
void SetServices(std::uint32_t services);  // 1 Direct3D, 2 input, 4 sound
void SetLogName(const char* name);

bool StartDevices();
// Handles window events and hands key-down messages to HandleMessage; does
// not return while the window is inactive; false once the program should end.
bool PumpMessages(int flags);
// Returns once 1/fps s has passed since its previous return.
int WaitFrame(int fps);
void RequestExit();
// Releases every resource still alive, writes the leak report. Returns 1
// when the last StartDevices failed, else 0: the process's exit status.
std::uint32_t Shutdown();
}  // namespace Plat

namespace Plat3D {
void Present(int flags);
void Clear(std::uint32_t flags, std::uint32_t colour, float depth, std::uint32_t stencil);
bool BeginScene();
void EndScene();
void EnableAlphaBlend(int enable);
void SetBlendMode(int mode);  // 1 alpha, 2 additive, 3 multiply
void UseDepthStencil(PlatHandle surface);
// GDI-style text on the back buffer: face and pixel height, colours 0x00BBGGRR.
bool BeginText(const char* face, int height);
void PrintText(int x, int y, std::uint32_t colour, std::uint32_t background, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
void EndText();
}  // namespace Plat3D

namespace PlatSurface {
PlatHandle CreateDepthStencil(int width, int height, int format);
}

namespace PlatTexture {
// format 0 ignores the file's alpha, 1 keeps it; key 0xFF000000 makes black
// transparent, 0xFFFFFFFF white, 0 nothing. One counted texture per file name.
PlatHandle CreateFromFile(const char* file, int format, std::uint32_t colourKey);
void Release(PlatHandle texture);
}  // namespace PlatTexture

namespace PlatSprite {
PlatHandle Create(int maxQuads, int stages, int sort);
void SetTexture(PlatHandle sprite, int stage, PlatHandle texture);
void ClearQueue(PlatHandle sprite);
// Rectangles by reference: by value their four floats travel in two vector
// registers that both sides pack and unpack through memory, a large part of
// the cost of a record of the draw pass.
void QueueQuad(PlatHandle sprite, const PlatRect& dst, float z, const PlatRect& src, std::uint32_t colour, int stages);
// angle in 65536ths of a turn, about the quad's centre
void QueueQuadRotated(PlatHandle sprite, const PlatRect& dst, float z, const PlatRect& src, std::uint32_t colour,
                      std::int32_t angle, int stages);
void QueueQuadRotated3(PlatHandle sprite, const PlatRect& dst, float z, const PlatRect& src, std::uint32_t colour,
                       std::int32_t angleX, std::int32_t angleY, std::int32_t angleZ, int stages);
void FlushQueue(PlatHandle sprite);
void Render(PlatHandle sprite);
void Release(PlatHandle sprite);
}  // namespace PlatSprite

namespace PlatFont {
PlatHandle Create(const char* face, int size, int italic, int bold);
void Release(PlatHandle font);
}  // namespace PlatFont

namespace PlatFontSprite {
// Prepares every character of text; QueueText later draws only those.
PlatHandle Create(const char* text, int stages, int maxCharacters, PlatHandle font, int italic, int sort);
void ClearQueue(PlatHandle fontSprite);
void QueueText(PlatHandle fontSprite, const char* text, float x, float y, float z, std::uint32_t colour);
void FlushQueue(PlatHandle fontSprite);
void Render(PlatHandle fontSprite);
void Release(PlatHandle fontSprite);
}  // namespace PlatFontSprite

namespace PlatSound {
bool LoadOggPlayer(const char* library);
PlatHandle CreateFromFile(const char* wavFile);
PlatHandle CreateOggVorbisStreamFromFile(const char* oggFile);
void Play(PlatHandle sound);
void PlayLooped(PlatHandle sound);
void Stop(PlatHandle sound);
bool IsPlaying(PlatHandle sound);
void SetVolume(PlatHandle sound, float volume);  // 0 to 100
void Release(PlatHandle sound);
}  // namespace PlatSound

namespace PlatInput {
void Poll();
bool IsKeyDown(int directInputCode);
bool ReadJoystick(int index, PadState* pad);
}  // namespace PlatInput

// DirectInput key codes the game reads.
constexpr int kKeyEscape = 1;
constexpr int kKeyZ = 44;
constexpr int kKeyX = 45;
constexpr int kKeyC = 46;
constexpr int kKeyV = 47;
constexpr int kKeyUp = 200;
constexpr int kKeyLeft = 203;
constexpr int kKeyRight = 205;
constexpr int kKeyDown = 208;
