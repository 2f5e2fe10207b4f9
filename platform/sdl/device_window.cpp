// The window, its events, the clock, presenting and the test hooks that end
// a run, script keys and save pictures.
#include <SDL_image.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
// They hold the bytes R, G, B, A (ABGR8888): a software GL converts the
// usual B, G, R, X order texel by texel on every upload (0.8 ms a frame on
// llvmpipe), while this order is a plain copy; the device writes the
// picture into the locked texture in that order, by bands.
SDL_Texture* gScreens[2] = {nullptr, nullptr};
SDL_ScaleMode gScreenScale[2] = {SDL_ScaleModeNearest, SDL_ScaleModeNearest};
int gScreenCount = 1;
int gNextScreen = 0;
// SDL's software renderer scales on one thread, several times slower than
// drawing the frame: with it the device scales the picture itself, by
// bands, straight into the window's surface.
bool gSoftwareRenderer = false;
// Marks a window surface whose bars are cleared (its userdata).
int gSurfaceBarred = 0;
// Set when the window was uncovered, from whichever thread SDL sends it.
std::atomic<bool> gWindowExposed{true};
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

// The black bars around the picture at dst in an output of w x h pixels.
void Bars(int w, int h, const SDL_Rect& dst, SDL_Rect bars[4]) {
    bars[0] = {0, 0, dst.x, h};
    bars[1] = {dst.x + dst.w, 0, w - dst.x - dst.w, h};
    bars[2] = {dst.x, 0, dst.w, dst.y};
    bars[3] = {dst.x, dst.y + dst.h, dst.w, h - dst.y - dst.h};
}

bool WholeScale(const SDL_Rect& dst, int pictureW, int pictureH) {
    return dst.w % pictureW == 0 && dst.h % pictureH == 0 && dst.w / pictureW == dst.h / pictureH;
}

void KeepShown(const std::uint32_t* pixels, int pitch, int w, int h) {
    gShown.resize(static_cast<std::size_t>(w) * h);
    gShownW = w;
    gShownH = h;
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * (pitch / 4);
        std::transform(row, row + w, gShown.begin() + static_cast<std::ptrdiff_t>(y) * w,
                       [](std::uint32_t p) { return p | 0xFF000000u; });
    }
}

// SDL's software renderer draws into the window's own surface, and copying
// the picture into a texture for it to copy again costs a whole extra pass
// over the output (0.5-0.7 ms at 1920x1080): with it the device writes the
// picture into that surface itself, scaled by bands, and the renderer
// draws nothing. Only the device writes there, so the bars are cleared and
// the whole window sent only when the surface is new (SDL makes another
// when the size changes) or the window was uncovered; other frames send
// the picture's rectangle alone. False when the surface is not of the
// picture's format.
bool ShowOnWindowSurface(const std::uint32_t* picture) {
    SDL_Surface* surface = SDL_GetWindowSurface(gWindow);
    if (surface == nullptr || surface->format->format != SDL_PIXELFORMAT_RGB888 || surface->w <= 0 ||
        surface->h <= 0 || SDL_LockSurface(surface) != 0) {
        return false;
    }
    const int pw = SdlInternal::PictureWidth();
    const int ph = SdlInternal::PictureHeight();
    const SDL_Rect dst = Letterbox(surface->w, surface->h, pw, ph);
    auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
    SdlInternal::ScalePicture(picture, pw, ph, pixels + static_cast<std::size_t>(dst.y) * surface->pitch + dst.x * 4,
                              surface->pitch, dst.w, dst.h, !WholeScale(dst, pw, ph));
    SDL_UnlockSurface(surface);
    const bool fresh = surface->userdata != &gSurfaceBarred;
    const bool exposed = gWindowExposed.exchange(false);
    if (fresh) {
        SDL_Rect bars[4];
        Bars(surface->w, surface->h, dst, bars);
        for (const SDL_Rect& bar : bars) {
            if (bar.w > 0 && bar.h > 0) {
                SDL_FillRect(surface, &bar, 0);
            }
        }
        surface->userdata = &gSurfaceBarred;
    }
    if (gKeepShown) {
        KeepShown(static_cast<const std::uint32_t*>(surface->pixels), surface->pitch, surface->w, surface->h);
    }
    if (fresh || exposed) {
        SDL_UpdateWindowSurface(gWindow);
    } else {
        SDL_UpdateWindowSurfaceRects(gWindow, &dst, 1);
    }
    return true;
}

// The picture to the window through the renderer: one upload, one copy
// scaled to the window. Whole-number scales keep every pixel sharp; any
// other scale would make uneven pixels, so it is smoothed instead.
void ShowThroughRenderer(const std::uint32_t* picture) {
    int w = 0;
    int h = 0;
    if (gScreens[0] == nullptr || SDL_GetRendererOutputSize(gRenderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        return;
    }
    const int pw = SdlInternal::PictureWidth();
    const int ph = SdlInternal::PictureHeight();
    const SDL_Rect dst = Letterbox(w, h, pw, ph);
    const int screen = gNextScreen;
    gNextScreen = (gNextScreen + 1) % gScreenCount;
    SDL_Texture* shown = gScreens[screen];
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(shown, nullptr, &pixels, &pitch) == 0) {
        SdlInternal::CopyPictureAsRgba(picture, pw, ph, static_cast<std::uint8_t*>(pixels), pitch);
        SDL_UnlockTexture(shown);
    }
    // Set only when it changes: a GL renderer binds the texture to set it.
    const SDL_ScaleMode scale = WholeScale(dst, pw, ph) ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
    if (scale != gScreenScale[screen]) {
        SDL_SetTextureScaleMode(shown, scale);
        gScreenScale[screen] = scale;
    }
    // Only the bars are cleared: clearing the whole output first would
    // write every shown pixel twice.
    SDL_Rect bars[4];
    Bars(w, h, dst, bars);
    SDL_SetRenderDrawColor(gRenderer, 0, 0, 0, 255);
    SDL_SetRenderDrawBlendMode(gRenderer, SDL_BLENDMODE_NONE);
    for (const SDL_Rect& bar : bars) {
        if (bar.w > 0 && bar.h > 0) {
            SDL_RenderFillRect(gRenderer, &bar);
        }
    }
    SDL_RenderCopy(gRenderer, shown, nullptr, &dst);
    if (gKeepShown) {
        std::vector<std::uint32_t> read(static_cast<std::size_t>(w) * h);
        SDL_RenderReadPixels(gRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, read.data(), w * 4);
        KeepShown(read.data(), w * 4, w, h);
    }
    SDL_RenderPresent(gRenderer);
}

void ShowPicture() {
    if (gRenderer == nullptr) {
        return;
    }
    const std::uint32_t* picture = SdlInternal::FinishedPicture();
    if (!gSoftwareRenderer || !ShowOnWindowSurface(picture)) {
        ShowThroughRenderer(picture);
    }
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

// Called by SDL as each event is queued, before the game pumps it.
int NoteExposure(void*, SDL_Event* e) {
    if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_EXPOSED) {
        gWindowExposed = true;
    }
    return 0;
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
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER | SDL_INIT_JOYSTICK) != 0) {
        SdlInternal::Warn("SDL could not start", SDL_GetError());
        ReleaseSingleCopyLock();
        return false;
    }
    gWindowExposed = true;
    SDL_AddEventWatch(NoteExposure, nullptr);
    Uint32 flags = SDL_WINDOW_RESIZABLE | (settings.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    gWindow = SDL_CreateWindow(settings.appNameUtf8, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               settings.width, settings.height, flags);
    if (gWindow != nullptr) {
        gRenderer = SdlInternal::CreateRenderer(gWindow);
    }
    SDL_RendererInfo info{};
    gSoftwareRenderer =
        gRenderer != nullptr && SDL_GetRendererInfo(gRenderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    gScreenCount = gSoftwareRenderer ? 1 : 2;
    gNextScreen = 0;
    for (int i = 0; i < gScreenCount && gRenderer != nullptr; ++i) {
        gScreenScale[i] = SDL_ScaleModeNearest;
        gScreens[i] = SDL_CreateTexture(gRenderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING,
                                        settings.width, settings.height);
        if (gScreens[i] != nullptr) {
            SDL_SetTextureBlendMode(gScreens[i], SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(gScreens[i], gScreenScale[i]);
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
    for (SDL_Texture** t : {&gScreens[0], &gScreens[1]}) {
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
    SDL_DelEventWatch(NoteExposure, nullptr);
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
