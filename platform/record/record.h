#pragma once
// The test device: draws nothing, keeps a trace of every platform call that
// draws, plays or changes state, plays scripted input and runs frames on a
// fake clock, so that Main itself can run inside a test.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/pad_state.h"

namespace Record {

struct TraceEntry {
    int frame;                 // number of Plat::PumpMessages calls that returned true so far
    std::string op;            // the platform call, e.g. "PlatSprite::QueueQuad"
    std::uint32_t handle;      // first handle argument, or 0xFFFFFFFF when the call has none
    std::vector<double> args;  // the remaining numeric arguments in call order
    std::string text;          // string argument as passed (CP932); PrintText: the formatted text
};

// Back to a fresh device: empty trace, no keys, no joystick, no hooks, window
// active, StartDevices succeeds, text fonts available, clock at 0, file root
// unchanged. Call it at the start of every test that uses the platform.
void Reset();

const std::vector<TraceEntry>& Trace();
void ClearTrace();
// Entries whose op is exactly op (in order).
std::vector<TraceEntry> TraceOf(const std::string& op);

// Input seen by PlatInput after the next Poll.
void SetKey(int directInputCode, bool down);
void ReleaseAllKeys();
void SetJoystick(const PadState* pad);  // nullptr: no joystick attached

// Messages delivered to HandleMessage inside the next Plat::PumpMessages.
void PostKeyDown(std::uint32_t virtualKey);
void PostQuit();
// While inactive, Plat::PumpMessages does not return: it calls the frame hook
// (with the same frame number) until a hook makes the window active again.
void SetActive(bool active);

// Called at the start of every Plat::PumpMessages with the number of frames
// run so far; tests script keys, messages and checks here.
void SetFrameHook(std::function<void(int frame)> hook);
// Plat::PumpMessages returns false once this many frames have run (-1: never).
void EndAfterFrames(int frames);
int FramesRun();

void SetStartDevicesResult(bool ok);
void SetTextAvailable(bool available);
void SetOggAvailable(bool available);
// Folder the game's relative file names are opened from.
void SetFileRoot(const std::string& folder);

std::uint64_t NowMicros();  // the fake clock
bool SoundPlaying(std::uint32_t deviceSound);

}  // namespace Record
