// Settings, device start, the message pump, frame pacing and shutdown.
#include <cstdio>
#include <cstdlib>

#include "platform/core/core_internal.h"

namespace CoreInternal {

State gState;

void StartupStep(const std::string& utf8) {
    if (ShowingStartupSteps()) {
        Device::ShowStartupStep(utf8.c_str());
    }
}

PlatHandle NextHandle() {
    State& s = S();
    // 0xFFFFFFFF is the invalid handle; a run never comes near it.
    if (s.nextHandle == kInvalidHandle) {
        s.nextHandle = 0;
    }
    return s.nextHandle++;
}

}  // namespace CoreInternal

using namespace CoreInternal;

namespace {

// Sleeps overshoot by up to a millisecond or so on a busy machine: the
// last stretch before a deadline is spun.
constexpr std::uint64_t kSpinMicros = 1500;
// A wait that still ends later than this past its deadline (the process
// was not scheduled in time) counts as a late frame; less is made up by
// the next wait, so the game keeps its 60 frames a second.
constexpr std::uint64_t kMaxOvershootMicros = 1000;

std::uint64_t Deadline(const State& s) {
    return s.paceAnchor + (s.paceFrame * 1000000u) / static_cast<std::uint64_t>(s.paceFps);
}

// No frame runs while the window is inactive, so the frame-rate figure
// starts its count again with the first frame after the pause.
void ResumeFrameRate(State& s) { s.rateFrames = -1; }

// Pumps events until none is left or the program should end; false to end.
bool DrainEvents(State& s) {
    Device::Event event{};
    for (;;) {
        if (s.exitRequested) {
            return false;
        }
        if (!Device::NextEvent(&event, s.inactive)) {
            if (!s.inactive) {
                return true;
            }
            // A blocking wait that came back empty: wait on, the window is
            // still inactive.
            Device::SleepMicros(10000);
            continue;
        }
        switch (event.kind) {
            case Device::EventKind::KeyDown:
                if (s.handler != nullptr) {
                    s.handler(kMessageKeyDown, event.virtualKey, 0);
                }
                break;
            case Device::EventKind::Quit:
                s.exitRequested = true;
                return false;
            case Device::EventKind::Activated:
                if (s.inactive) {
                    ResumeFrameRate(s);
                }
                s.inactive = false;
                break;
            case Device::EventKind::Deactivated:
                s.inactive = true;
                break;
            case Device::EventKind::None:
                break;
        }
    }
}

}  // namespace

namespace Core {

bool ClaimSingleCopy() {
    const std::string appName = Cp932ToUtf8(S().settings.appName.c_str());
    std::string why;
    if (Device::ClaimSingleCopy(appName.c_str(), &why)) {
        return true;
    }
    std::fprintf(stderr, "%s: not started: %s\n", appName.c_str(), why.c_str());
    return false;
}

void SetMessageHandler(MessageHandler handler) { S().handler = handler; }

int FramesRun() { return S().framesRun; }

bool ExitRequested() { return S().exitRequested; }

void Reset() {
    State& s = S();
    const MessageHandler handler = s.handler;
    LogReset();
    s.textures.Clear();
    s.textureByName.clear();
    s.sprites.Clear();
    s.fonts.Clear();
    s.fontSprites.Clear();
    s.sounds.Clear();
    s.surfaces.Clear();
    s.settings = Settings{};
    s.started = false;
    s.startFailed = false;
    s.exitRequested = false;
    s.inactive = false;
    s.framesRun = 0;
    s.presentedOnce = false;
    s.nextHandle = 0;
    s.alphaBlend = false;
    s.blendMode = 1;
    s.depthStencil = kInvalidHandle;
    s.textOpen = false;
    s.textFailuresLogged.clear();
    s.textFaceNames.clear();
    s.paceFps = 0;
    s.paceAnchor = 0;
    s.paceFrame = 0;
    s.rateWindowStart = 0;
    s.rateFrames = -1;
    ResetInput();
    s.handler = handler;
}

}  // namespace Core

namespace Plat {

void SetWorkMemory(std::uint32_t bytes, int guardedMode) {
    Note("Plat::SetWorkMemory", kInvalidHandle, bytes, guardedMode);
    S().settings.workMemory = bytes;
    S().settings.guardedMode = guardedMode;
}

void SetAppName(const char* name) {
    NoteWithText("Plat::SetAppName", kInvalidHandle, name);
    S().settings.appName = name != nullptr ? name : "";
}

void SetScreenMode(int width, int height, int windowed) {
    Note("Plat::SetScreenMode", kInvalidHandle, width, height, windowed);
    Settings& settings = S().settings;
    if (width > 0 && height > 0) {
        settings.width = width;
        settings.height = height;
    }
    settings.windowed = windowed != 0;
}

void ShowFrameRate() {
    Note("Plat::ShowFrameRate", kInvalidHandle);
    S().settings.showFrameRate = true;
}

void ShowStartupSteps(int show) {
    Note("Plat::ShowStartupSteps", kInvalidHandle, show);
    S().settings.showStartupSteps = show != 0;
}

void SetServices(std::uint32_t services) {
    Note("Plat::SetServices", kInvalidHandle, services);
    S().settings.services = services;
}

void SetLogName(const char* name) {
    NoteWithText("Plat::SetLogName", kInvalidHandle, name);
    S().settings.logName = name != nullptr ? name : "";
}

bool StartDevices() {
    Note("Plat::StartDevices", kInvalidHandle);
    State& s = S();
    if (s.started) {
        return true;
    }
    // Before the log is opened: a refused copy must not truncate the log of
    // the copy that runs.
    if (!Core::ClaimSingleCopy()) {
        s.startFailed = true;
        return false;
    }
    LogOpen();
    const std::string appName = Core::Cp932ToUtf8(s.settings.appName.c_str());
    Device::Settings settings{appName.c_str(), s.settings.width, s.settings.height, s.settings.windowed,
                              s.settings.showFrameRate};
    char line[160];
    std::snprintf(line, sizeof(line), "starting devices: %dx%d %s, services %u", settings.width, settings.height,
                  settings.windowed ? "windowed" : "full screen", s.settings.services);
    Core::LogLine("info", line);
    if (!Device::Start(settings)) {
        Core::LogLine("fail", "the devices could not start");
        std::fprintf(stderr, "%s: not started: the devices could not start\n", appName.c_str());
        s.startFailed = true;
        return false;
    }
    s.started = true;
    s.startFailed = false;
    std::srand(Device::RandomSeed());
    Core::LogLine("info", "devices started");
    StartupStep(std::string("graphics started: ") + std::to_string(settings.width) + "x" +
                std::to_string(settings.height) + (settings.windowed ? " window" : " full screen"));
    StartupStep("input started");
    StartupStep("sound started");
    return true;
}

bool PumpMessages(int flags) {
    // Announced even when the device keeps no trace: the record device runs
    // its frame script here.
    const double flagsArg = flags;
    Device::NoteCall("Plat::PumpMessages", kInvalidHandle, &flagsArg, 1, nullptr);
    State& s = S();
    if (!DrainEvents(s)) {
        return false;
    }
    ++s.framesRun;
    return true;
}

// Deadlines are anchor + n periods, so that a small overshoot of a sleep is
// made up by the next wait and the game keeps its 60 frames a second. A
// frame that comes late is never caught up: its return becomes the new
// anchor, so no frame follows a late one sooner than one period.
int WaitFrame(int fps) {
    Note("Plat::WaitFrame", kInvalidHandle, fps);
    State& s = S();
    std::uint64_t now = Device::NowMicros();
    if (fps <= 0) {
        s.paceFps = 0;
        return 0;
    }
    if (fps != s.paceFps) {
        s.paceFps = fps;
        s.paceAnchor = now;
        s.paceFrame = 0;
    }
    ++s.paceFrame;
    const std::uint64_t deadline = Deadline(s);
    if (now > deadline) {
        s.paceAnchor = now;
        s.paceFrame = 0;
        return 1;
    }
    while (now < deadline) {
        const std::uint64_t left = deadline - now;
        Device::SleepMicros(left > kSpinMicros ? left - kSpinMicros : 0);
        now = Device::NowMicros();
    }
    if (now > deadline + kMaxOvershootMicros) {
        s.paceAnchor = now;
        s.paceFrame = 0;
    }
    return 0;
}

void RequestExit() {
    Note("Plat::RequestExit", kInvalidHandle);
    S().exitRequested = true;
}

std::uint32_t Shutdown() {
    Note("Plat::Shutdown", kInvalidHandle);
    State& s = S();
    if (s.textOpen) {
        Device::CloseTextFont();
        s.textOpen = false;
    }
    // Sprites before the textures they show, font sprites before fonts.
    std::vector<std::string> leftovers;
    for (auto pass : {ShutdownSprites, ShutdownFontSprites, ShutdownFonts, ShutdownTextures, ShutdownSounds,
                      ShutdownSurfaces}) {
        std::vector<std::string> freed = pass();
        leftovers.insert(leftovers.end(), freed.begin(), freed.end());
    }
    std::vector<std::string> leaks;
    const int counts[] = {s.sprites.LiveCount(), s.fontSprites.LiveCount(), s.fonts.LiveCount(),
                          s.textures.LiveCount(), s.sounds.LiveCount(),     s.surfaces.LiveCount()};
    const char* names[] = {"sprites", "font sprites", "fonts", "textures", "sounds", "surfaces"};
    for (int i = 0; i < 6; ++i) {
        if (counts[i] != 0) {
            leaks.push_back(std::to_string(counts[i]) + " " + names[i] + " could not be released");
        }
    }
    if (!s.textureByName.empty()) {
        leaks.push_back(std::to_string(s.textureByName.size()) + " texture names still registered");
    }
    LogShutdownReport(leftovers, leaks);
    if (s.started) {
        Device::Stop();
        s.started = false;
    }
    LogClose();
    // The game ends with this value, so a player whose desktop gave it no
    // window sees the run fail rather than a silent success.
    return s.startFailed ? 1 : 0;
}

}  // namespace Plat
