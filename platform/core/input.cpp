// The input snapshot: PlatInput::Poll takes the keys and joystick 0 once,
// and every query until the next Poll reads that same picture.
#include <cstring>

#include "platform/core/core_internal.h"

using namespace CoreInternal;

namespace CoreInternal {

void ResetInput() {
    State& s = S();
    std::memset(s.keys, 0, sizeof(s.keys));
    std::memset(&s.pad, 0, sizeof(s.pad));
    s.padPresent = false;
}

}  // namespace CoreInternal

namespace PlatInput {

void Poll() {
    Note("PlatInput::Poll", kInvalidHandle);
    State& s = S();
    Device::PollInput();
    Device::ReadKeys(s.keys);
    PadState pad{};
    s.padPresent = Device::ReadJoystick(0, &pad);
    s.pad = s.padPresent ? pad : PadState{};
}

bool IsKeyDown(int directInputCode) {
    if (directInputCode < 0 || directInputCode >= 256) {
        return false;
    }
    return S().keys[directInputCode];
}

bool ReadJoystick(int index, PadState* pad) {
    if (pad == nullptr) {
        return false;
    }
    State& s = S();
    if (index != 0) {
        PadState none{};
        *pad = none;
        return false;
    }
    *pad = s.pad;
    return s.padPresent;
}

}  // namespace PlatInput
