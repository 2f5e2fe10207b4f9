#pragma once
// What the platform core offers besides platform.h: the process entry, the
// pieces the record device and the tests reach (reset, frame count, message
// handler), and the pure helpers (paths, text conversion, BMP decoding)
// that tests check on their own.
#include <cstdint>
#include <string>
#include <vector>

// The process entry: sets the message handler to the game's HandleMessage,
// calls Init, then Main, and returns Main's value.
int PlatRunGame(int argc, char** argv);

namespace Core {

// The lock against a second running copy, named after the app name; the
// process entry takes it before Main and Plat::StartDevices before it opens
// the log. False, with the reason on stderr, when another copy holds it.
bool ClaimSingleCopy();

using MessageHandler = bool (*)(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam);
// Receives the key-down messages of Plat::PumpMessages; nullptr: none.
void SetMessageHandler(MessageHandler handler);

// Back to the state before Init: every handle gone (device objects are not
// destroyed: call it with a fresh device), blend state default, settings
// cleared, no log open, frame count 0.
void Reset();

// Number of Plat::PumpMessages calls that returned true since Reset.
int FramesRun();
// True once Plat::RequestExit was called (until Reset).
bool ExitRequested();

// CP932 (the game's Shift-JIS) to UTF-8; invalid bytes become U+FFFD.
std::string Cp932ToUtf8(const char* cp932);
// UTF-8 to code points; invalid sequences become U+FFFD.
std::vector<std::uint32_t> Utf8ToCodePoints(const std::string& utf8);
std::string CodePointsToUtf8(const std::vector<std::uint32_t>& codePoints);

// A game file name ("tex\\画面構成.bmp" in CP932) as a UTF-8 relative path
// with '/' ("tex/画面構成.bmp"). False for empty, absolute or ".." paths.
bool GamePathToUtf8(const char* cp932, std::string* utf8);
// The game path joined to Device::FileRoot(); false as GamePathToUtf8.
bool ResolveGamePath(const char* cp932, std::string* fullPath);

// A decoded picture: 0xAARRGGBB, row 0 at the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};
// Largest picture side the decoder accepts: no picture of the game is near
// it, and a larger one would cost hundreds of megabytes once decoded.
constexpr int kMaxImageSide = 4096;
// Decodes an uncompressed BMP (BI_RGB: 1, 4, 8, 16, 24 or 32 bits; bit
// fields: 16 or 32 bits), bottom-up or top-down. format 0 ignores the file's
// alpha (texels opaque), 1 keeps it where the file has an alpha mask (BI_RGB
// has none, so its texels are opaque in both formats); a texel equal to the key's colour (0xFF000000
// black, 0xFFFFFFFF white; 0 none) becomes 0x00000000. On failure returns
// false and sets *error to a short reason.
bool DecodeBmp(const std::uint8_t* data, std::size_t size, int format, std::uint32_t colourKey, Image* image,
               std::string* error);

// Full path of the HTML log ("" when no log name is set).
std::string LogPath();
// Appends one line to the log (escaped); class is "create", "release",
// "fail", "info" or "shutdown".
void LogLine(const char* cls, const std::string& text);

// Live objects per kind, for tests and the leak report.
int LiveTextures();
int LiveSprites();
int LiveFonts();
int LiveFontSprites();
int LiveSounds();
int LiveSurfaces();
// Reference count of a texture handle (0 when dead or invalid).
int TextureRefCount(std::uint32_t texture);
// Device ids behind handles (0 when dead or invalid).
std::uint32_t DeviceTextureOf(std::uint32_t texture);
std::uint32_t DeviceSoundOf(std::uint32_t sound);
// The surface last given to Plat3D::UseDepthStencil (0xFFFFFFFF when none),
// and a surface's size and format; false when it is not alive.
std::uint32_t CurrentDepthStencil();
bool SurfaceInfo(std::uint32_t surface, int* width, int* height, int* format);
// Handle of the oldest live texture or sound loaded from this game file
// name (as the game passed it, CP932); 0xFFFFFFFF when none.
std::uint32_t TextureHandleOf(const char* cp932File);
std::uint32_t SoundHandleOf(const char* cp932File);
// Current blend state: alpha blending on, and the mode (1 to 3).
bool AlphaBlendEnabled();
int BlendMode();

}  // namespace Core
