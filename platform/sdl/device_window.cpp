// The window, its events, the clock, presenting and the test hooks that end
// a run, script keys and save pictures.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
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

SDL_Window* gWindow = nullptr;
SDL_Renderer* gRenderer = nullptr;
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
    std::vector<std::uint32_t> pixels;
    int w = 0;
    int h = 0;
    if (!SdlDevice::ReadPixels(&pixels, &w, &h)) {
        return;
    }
    std::string path = gShotDir + "/frame" + std::to_string(frame) + ".png";
    if (!SdlDevice::WritePng(path, pixels.data(), w, h)) {
        SdlInternal::Warn("cannot write the picture", path.c_str());
    }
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

bool ReadPixels(std::vector<std::uint32_t>* argb, int* width, int* height) {
    if (gRenderer == nullptr) {
        return false;
    }
    int w = 0;
    int h = 0;
    SDL_RenderGetLogicalSize(gRenderer, &w, &h);
    if (w == 0 || h == 0) {
        SDL_GetRendererOutputSize(gRenderer, &w, &h);
    }
    argb->assign(static_cast<std::size_t>(w) * h, 0);
    if (SDL_RenderReadPixels(gRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, argb->data(), w * 4) != 0) {
        return false;
    }
    *width = w;
    *height = h;
    return true;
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
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");
    // The software renderer draws straight into the window's own surface;
    // letting SDL present that surface through a GL texture costs more
    // than drawing the whole frame.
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
    if (gRenderer == nullptr) {
        SdlInternal::Warn("no window or renderer", SDL_GetError());
        Stop();
        return false;
    }
    // The picture keeps its 800x600 shape in any window or full screen,
    // with black bars where the shapes differ.
    SDL_RenderSetLogicalSize(gRenderer, settings.width, settings.height);
    SDL_ShowCursor(SDL_DISABLE);
    gCounterStart = SDL_GetPerformanceCounter();
    gPresented = 0;
    ReadTestHooks();
    if (!SdlInternal::StartDraw() || !SdlInternal::StartText()) {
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

void Clear(std::uint32_t argb) {
    if (gRenderer == nullptr) {
        return;
    }
    SDL_SetRenderDrawBlendMode(gRenderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(gRenderer, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, 0xFF);
    SDL_RenderClear(gRenderer);
}

void Present() {
    if (gRenderer == nullptr) {
        return;
    }
    ++gPresented;
    if (!gShotDir.empty() && gShotFrames.count(gPresented) != 0) {
        SaveShot(gPresented);
    }
    SDL_RenderPresent(gRenderer);
    SdlInternal::TextFrameDone();
    if (gEndAfterFrames >= 0 && gPresented >= gEndAfterFrames) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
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
