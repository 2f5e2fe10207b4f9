// The window, its events, the clock, presenting and the test hooks that end
// a run, script keys and save pictures.
#include <SDL_image.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/core/device.h"
#include "platform/sdl/sdl_device.h"
#include "platform/sdl/sdl_internal.h"

namespace {

// The start-up steps are shown at most this often, so that drawing them
// costs the start next to nothing.
constexpr std::uint64_t kStepIntervalMicros = 15000;
constexpr int kStepLineHeight = 20;
constexpr int kStepMargin = 8;

SDL_Window* gWindow = nullptr;
SDL_Renderer* gRenderer = nullptr;
// The picture goes to the window through a streaming texture. A GL renderer
// gets two, used in turn: uploading into the one the last frame drew from
// would wait until the GL has drawn it (about a millisecond on a software GL).
SDL_Texture* gScreens[2] = {nullptr, nullptr};
int gScreenCount = 1;
int gNextScreen = 0;
// SDL's software renderer scales on one thread, several times slower than
// drawing the frame: with it the device scales the picture itself, by
// bands, into a texture of the output's size that is copied 1:1.
bool gSoftwareRenderer = false;
SDL_Texture* gScaled = nullptr;
std::vector<std::string> gSteps;
bool gKeepShown = false;
std::vector<std::uint32_t> gShown;
int gShownW = 0;
int gShownH = 0;
// When the steps were last shown; none yet at the start.
constexpr std::uint64_t kNever = ~std::uint64_t{0};
std::uint64_t gLastStepShown = kNever;
int gLockFd = -1;
std::string gLockPath;
int gPresented = 0;
int gEndAfterFrames = -1;
std::string gShotDir;
std::set<int> gShotFrames;
std::uint64_t gCounterStart = 0;
SdlDevice::CallHook gCallHook = nullptr;

// A second copy of the game must not run: the first holds an exclusive
// lock on a file named after the game, released when it stops or dies.
bool TakeSingleCopyLock(const char* appName, std::string* why) {
    if (gLockFd >= 0) {
        return true;
    }
    std::string name;
    for (const char* p = appName; *p != '\0'; ++p) {
        name += (*p == '/') ? '_' : *p;
    }
    // The user's runtime folder is private; /tmp is shared, so there the
    // name carries the user id, and a planted link is not followed.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] != '\0') {
        gLockPath = std::string(runtime) + "/" + name + ".lock";
    } else {
        gLockPath = "/tmp/" + name + "-" + std::to_string(getuid()) + ".lock";
    }
    gLockFd = open(gLockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (gLockFd < 0) {
        *why = "cannot open the lock file " + gLockPath + ": " + std::strerror(errno);
        return false;
    }
    if (flock(gLockFd, LOCK_EX | LOCK_NB) != 0) {
        *why = "another copy is running (it holds " + gLockPath + ")";
        close(gLockFd);
        gLockFd = -1;
        return false;
    }
    return true;
}

void ReleaseSingleCopyLock() {
    if (gLockFd >= 0) {
        flock(gLockFd, LOCK_UN);
        close(gLockFd);
        gLockFd = -1;
    }
}

// STG_TEST_SHOTS=<dir>:<frame,frame,...>
void ReadShotHook() {
    gShotDir.clear();
    gShotFrames.clear();
    const char* value = std::getenv("STG_TEST_SHOTS");
    if (value == nullptr) {
        return;
    }
    std::string hookValue = value;
    std::size_t colon = hookValue.rfind(':');
    if (colon == std::string::npos) {
        return;
    }
    gShotDir = hookValue.substr(0, colon);
    std::string frames = hookValue.substr(colon + 1);
    std::size_t start = 0;
    while (start < frames.size()) {
        std::size_t comma = frames.find(',', start);
        if (comma == std::string::npos) {
            comma = frames.size();
        }
        gShotFrames.insert(std::atoi(frames.substr(start, comma - start).c_str()));
        start = comma + 1;
    }
}

void ReadTestHooks() {
    const char* frames = std::getenv("STG_TEST_FRAMES");
    gEndAfterFrames = (frames != nullptr) ? std::atoi(frames) : -1;
    const char* keys = std::getenv("STG_TEST_KEYS");
    if (keys != nullptr) {
        SdlInternal::LoadKeyScript(keys);
    }
    ReadShotHook();
}

void SaveShot(int frame) {
    std::string path = gShotDir + "/frame" + std::to_string(frame) + ".png";
    if (IMG_SavePNG(SdlInternal::FinishedPictureSurface(), path.c_str()) != 0) {
        SdlInternal::Warn("cannot write the picture", path.c_str());
    }
}

// Where the picture goes in an output of w x h pixels: as large as fits,
// keeping its shape, centred, black bars on the rest.
SDL_Rect Letterbox(int w, int h, int pictureW, int pictureH) {
    float scale = std::min(static_cast<float>(w) / static_cast<float>(pictureW),
                           static_cast<float>(h) / static_cast<float>(pictureH));
    int dw = std::min(w, static_cast<int>(std::lround(pictureW * scale)));
    int dh = std::min(h, static_cast<int>(std::lround(pictureH * scale)));
    return SDL_Rect{(w - dw) / 2, (h - dh) / 2, dw, dh};
}

// The picture scaled by the device into gScaled, made anew when the
// output's size changes.
SDL_Texture* ScaledPicture(const std::uint32_t* picture, int w, int h, bool smooth) {
    int tw = 0;
    int th = 0;
    if (gScaled != nullptr && (SDL_QueryTexture(gScaled, nullptr, nullptr, &tw, &th) != 0 || tw != w || th != h)) {
        SDL_DestroyTexture(gScaled);
        gScaled = nullptr;
    }
    if (gScaled == nullptr) {
        gScaled = SDL_CreateTexture(gRenderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (gScaled == nullptr) {
            SdlInternal::Warn("cannot scale the picture", SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(gScaled, SDL_BLENDMODE_NONE);
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(gScaled, nullptr, &pixels, &pitch) != 0) {
        return nullptr;
    }
    SdlInternal::ScalePicture(picture, SdlInternal::PictureWidth(), SdlInternal::PictureHeight(),
                              static_cast<std::uint8_t*>(pixels), pitch, w, h, smooth);
    SDL_UnlockTexture(gScaled);
    return gScaled;
}

// The picture to the window: one upload, one copy scaled to the window.
// Whole-number scales keep every pixel sharp; any other scale would make
// uneven pixels, so it is smoothed instead.
void ShowPicture() {
    int w = 0;
    int h = 0;
    int pw = SdlInternal::PictureWidth();
    int ph = SdlInternal::PictureHeight();
    if (gScreens[0] == nullptr || SDL_GetRendererOutputSize(gRenderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        return;
    }
    const std::uint32_t* picture = SdlInternal::FinishedPicture();
    SDL_Rect dst = Letterbox(w, h, pw, ph);
    bool whole = dst.w % pw == 0 && dst.h % ph == 0 && dst.w / pw == dst.h / ph;
    SDL_Texture* shown = gScreens[gNextScreen];
    gNextScreen = (gNextScreen + 1) % gScreenCount;
    if (gSoftwareRenderer && (dst.w != pw || dst.h != ph)) {
        shown = ScaledPicture(picture, dst.w, dst.h, !whole);
    } else {
        SDL_UpdateTexture(shown, nullptr, picture, pw * 4);
        SDL_SetTextureScaleMode(shown, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    }
    // Only the bars are cleared: clearing the whole output first would
    // write every shown pixel twice.
    SDL_Rect bars[4] = {{0, 0, dst.x, h},
                        {dst.x + dst.w, 0, w - dst.x - dst.w, h},
                        {dst.x, 0, dst.w, dst.y},
                        {dst.x, dst.y + dst.h, dst.w, h - dst.y - dst.h}};
    SDL_SetRenderDrawColor(gRenderer, 0, 0, 0, 255);
    SDL_SetRenderDrawBlendMode(gRenderer, SDL_BLENDMODE_NONE);
    for (const SDL_Rect& bar : bars) {
        if (bar.w > 0 && bar.h > 0) {
            SDL_RenderFillRect(gRenderer, &bar);
        }
    }
    if (shown != nullptr) {
        SDL_RenderCopy(gRenderer, shown, nullptr, &dst);
    }
    if (gKeepShown) {
        gShown.resize(static_cast<std::size_t>(w) * h);
        gShownW = w;
        gShownH = h;
        SDL_RenderReadPixels(gRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, gShown.data(), w * 4);
    }
    SDL_RenderPresent(gRenderer);
}

// The start-up steps so far, the last ones that fit, on a black picture;
// the picture is black again afterwards, as the game left it.
void ShowSteps() {
    int rows = std::max(1, (SdlInternal::PictureHeight() - 2 * kStepMargin) / kStepLineHeight);
    std::size_t first = gSteps.size() > static_cast<std::size_t>(rows) ? gSteps.size() - rows : 0;
    Device::Clear(0);
    bool drawn = false;
    for (std::size_t i = first; i < gSteps.size(); ++i) {
        int y = kStepMargin + static_cast<int>(i - first) * kStepLineHeight;
        drawn = SdlInternal::DrawStepLine(kStepMargin, y, gSteps[i].c_str()) || drawn;
    }
    if (drawn) {
        ShowPicture();
    }
    Device::Clear(0);
}

void ToggleFullScreen() {
    Uint32 flags = SDL_GetWindowFlags(gWindow);
    bool full = (flags & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(gWindow, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Turns one SDL event into a game event; false when the game need not see it.
bool Translate(const SDL_Event& e, Device::Event* out) {
    switch (e.type) {
    case SDL_QUIT:
        out->kind = Device::EventKind::Quit;
        return true;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            SdlInternal::PauseSound(true);
            out->kind = Device::EventKind::Deactivated;
            return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            SdlInternal::PauseSound(false);
            out->kind = Device::EventKind::Activated;
            return true;
        default:
            return false;
        }
    case SDL_KEYDOWN: {
        bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        if (alt && (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)) {
            if (e.key.repeat == 0) {
                ToggleFullScreen();
            }
            return false;
        }
        std::uint32_t vk = SdlDevice::VirtualKeyFor(e.key.keysym.sym);
        if (alt || vk == 0) {
            return false;
        }
        out->kind = Device::EventKind::KeyDown;
        out->virtualKey = vk;
        return true;
    }
    case SDL_JOYDEVICEADDED:
        SdlInternal::JoystickAdded(e.jdevice.which);
        return false;
    case SDL_JOYDEVICEREMOVED:
        SdlInternal::JoystickRemoved(e.jdevice.which);
        return false;
    default:
        return false;
    }
}

}  // namespace

namespace SdlInternal {

SDL_Renderer* Renderer() {
    return gRenderer;
}

SDL_Window* Window() {
    return gWindow;
}

int PresentedFrames() {
    return gPresented;
}

void Warn(const char* what, const char* detail) {
    std::string line = std::string(what) + ": " + (detail != nullptr ? detail : "");
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "%s", line.c_str());
    Core::LogLine("fail", line);
}

}  // namespace SdlInternal

namespace SdlDevice {

SDL_Window* Window() {
    return gWindow;
}

bool ReadPixels(std::vector<std::uint32_t>* argb, int* width, int* height) {
    if (gRenderer == nullptr || SdlInternal::PictureWidth() == 0) {
        return false;
    }
    const std::uint32_t* pixels = SdlInternal::FinishedPicture();
    int w = SdlInternal::PictureWidth();
    int h = SdlInternal::PictureHeight();
    argb->resize(static_cast<std::size_t>(w) * h);
    std::transform(pixels, pixels + argb->size(), argb->begin(), [](std::uint32_t p) { return p | 0xFF000000u; });
    *width = w;
    *height = h;
    return true;
}

void KeepShownPixels(bool keep) {
    gKeepShown = keep;
    gShown.clear();
}

bool ShownPixels(std::vector<std::uint32_t>* argb, int* width, int* height) {
    if (gShown.empty()) {
        return false;
    }
    *argb = gShown;
    *width = gShownW;
    *height = gShownH;
    return true;
}

bool SavePng(const std::string& path, const std::uint32_t* argb, int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(argb), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGB888);
    if (surface == nullptr) {
        return false;
    }
    bool saved = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return saved;
}

void SetCallHook(CallHook hook) {
    gCallHook = hook;
    Device::gNoteCalls = hook != nullptr;
}

}  // namespace SdlDevice

namespace Device {

bool ClaimSingleCopy(const char* appNameUtf8, std::string* why) {
    return TakeSingleCopyLock(appNameUtf8, why);
}

bool Start(const Settings& settings) {
    std::string why;
    if (!TakeSingleCopyLock(settings.appNameUtf8, &why)) {
        SdlInternal::Warn("not started", why.c_str());
        return false;
    }
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");
    // The software renderer copies the picture into the window's own
    // surface; letting SDL present that surface through a GL texture costs
    // more than drawing the whole frame.
    const char* renderDriver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (renderDriver != nullptr && SDL_strcasecmp(renderDriver, "software") == 0) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER | SDL_INIT_JOYSTICK) != 0) {
        SdlInternal::Warn("SDL could not start", SDL_GetError());
        ReleaseSingleCopyLock();
        return false;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | (settings.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    gWindow = SDL_CreateWindow(settings.appNameUtf8, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               settings.width, settings.height, flags);
    if (gWindow != nullptr) {
        gRenderer = SDL_CreateRenderer(gWindow, -1, 0);
    }
    SDL_RendererInfo info{};
    gSoftwareRenderer =
        gRenderer != nullptr && SDL_GetRendererInfo(gRenderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    gScreenCount = gSoftwareRenderer ? 1 : 2;
    gNextScreen = 0;
    for (int i = 0; i < gScreenCount && gRenderer != nullptr; ++i) {
        gScreens[i] = SDL_CreateTexture(gRenderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                        settings.width, settings.height);
        if (gScreens[i] != nullptr) {
            SDL_SetTextureBlendMode(gScreens[i], SDL_BLENDMODE_NONE);
        }
    }
    if (gScreens[0] == nullptr || gScreens[gScreenCount - 1] == nullptr) {
        SdlInternal::Warn("no window or renderer", SDL_GetError());
        Stop();
        return false;
    }
    SDL_ShowCursor(SDL_DISABLE);
    gCounterStart = SDL_GetPerformanceCounter();
    gPresented = 0;
    gSteps.clear();
    gLastStepShown = kNever;
    ReadTestHooks();
    if (!SdlInternal::StartDraw(settings.width, settings.height) || !SdlInternal::StartText()) {
        Stop();
        return false;
    }
    SdlInternal::StartSound();
    SdlInternal::StartInput();
    return true;
}

void Stop() {
    SdlInternal::StopInput();
    SdlInternal::StopSound();
    SdlInternal::StopText();
    SdlInternal::StopDraw();
    gSteps.clear();
    gKeepShown = false;
    gShown.clear();
    for (SDL_Texture** t : {&gScreens[0], &gScreens[1], &gScaled}) {
        if (*t != nullptr) {
            SDL_DestroyTexture(*t);
            *t = nullptr;
        }
    }
    if (gRenderer != nullptr) {
        SDL_DestroyRenderer(gRenderer);
        gRenderer = nullptr;
    }
    if (gWindow != nullptr) {
        SDL_DestroyWindow(gWindow);
        gWindow = nullptr;
    }
    SDL_Quit();
    ReleaseSingleCopyLock();
}

bool NextEvent(Event* event, bool block) {
    event->kind = EventKind::None;
    event->virtualKey = 0;
    SDL_Event e;
    for (;;) {
        int got = block ? SDL_WaitEvent(&e) : SDL_PollEvent(&e);
        if (got == 0) {
            return false;
        }
        if (Translate(e, event)) {
            return true;
        }
    }
}

std::uint64_t NowMicros() {
    std::uint64_t ticks = SDL_GetPerformanceCounter() - gCounterStart;
    std::uint64_t hz = SDL_GetPerformanceFrequency();
    return (ticks / hz) * 1000000u + (ticks % hz) * 1000000u / hz;
}

// 0 is the pacing's spin: it returns at once, since even a zero sleep may
// give the processor away for longer than the wait has left.
void SleepMicros(std::uint64_t micros) {
    if (micros == 0) {
        return;
    }
    timespec want{static_cast<time_t>(micros / 1000000u), static_cast<long>((micros % 1000000u) * 1000u)};
    timespec left{};
    while (nanosleep(&want, &left) != 0 && errno == EINTR) {
        want = left;
    }
}

// Nanoseconds of the time of day, folded into rand()'s 32 bits: the
// microseconds since start would give only a few thousand seeds, and runs
// would repeat their patterns.
unsigned RandomSeed() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::uint64_t ns =
        static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
    return static_cast<unsigned>(ns ^ (ns >> 32));
}

void SetWindowTitle(const char* utf8) {
    if (gWindow != nullptr) {
        SDL_SetWindowTitle(gWindow, utf8);
    }
}

void Present() {
    if (gRenderer == nullptr) {
        return;
    }
    ++gPresented;
    if (!gShotDir.empty() && gShotFrames.count(gPresented) != 0) {
        SaveShot(gPresented);
    }
    ShowPicture();
    gSteps.clear();
    SdlInternal::TextFrameDone();
    if (gEndAfterFrames >= 0 && gPresented >= gEndAfterFrames) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}

void ShowStartupStep(const char* utf8) {
    if (gRenderer == nullptr || utf8 == nullptr) {
        return;
    }
    gSteps.emplace_back(utf8);
    std::uint64_t now = NowMicros();
    if (gLastStepShown == kNever || now - gLastStepShown >= kStepIntervalMicros) {
        ShowSteps();
        gLastStepShown = NowMicros();
    }
}

void NoteCall(const char* op, std::uint32_t, const double*, int, const char*) {
    if (gCallHook != nullptr) {
        gCallHook(op);
    }
}
// The core gathers no call's arguments for this device unless a benchmark
// listens (SdlDevice::SetCallHook).
bool gNoteCalls = false;

const char* FileRoot() {
    return "";
}

}  // namespace Device
