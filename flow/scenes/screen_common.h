#pragma once
// What the screens around the stage share: the input read, the guard
// against a key still held from the screen before (inputDelay), the keys and
// buttons of their actions, and the one-frame-late draw block.
#include <cstdint>

#include "common/pad_state.h"
#include "platform/platform.h"

constexpr int kScreenActorCount = 21;

// inputDelay counts frames from the first one with accept released, up to
// its cap; each screen acts from its own threshold on.
constexpr std::int32_t kInputDelayCap = 30;
constexpr std::int32_t kTitleInputThreshold = 15;
constexpr std::int32_t kTitleCgInputThreshold = 10;
constexpr std::int32_t kSelectInputThreshold = 30;
constexpr std::int32_t kEndingInputThreshold = 30;
constexpr std::int32_t kGameOverInputThreshold = 10;

constexpr int kButtonAccept = 0;
constexpr int kButtonFinish = 1;
constexpr int kButtonCancel = 2;

// Every quad of the screens lies at one depth, so later draws cover earlier.
constexpr float kScreenDepth = 32767.0f;
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// Poll, then copy joystick 0 (all zeros without one).
void ReadScreenInput(PadState& pad);
// Arms the count once accept (Z and button 0) is seen released, then counts
// up to the cap.
void UpdateInputDelay(const PadState& pad, std::int32_t& inputDelay);

inline bool ButtonPressed(const PadState& pad, int button) { return pad.buttons[button] == 1; }
inline bool ButtonReleased(const PadState& pad, int button) { return pad.buttons[button] == 0; }
inline bool AxisPushedPlus(std::int32_t axis) { return axis > kPadAxisThreshold; }
inline bool AxisPushedMinus(std::int32_t axis) { return axis < -kPadAxisThreshold; }

bool AcceptHeld(const PadState& pad);
bool CancelHeld(const PadState& pad);
bool FinishHeld(const PadState& pad);

// The picture's own colours under the given opacity.
inline std::uint32_t AlphaColour(std::int32_t alpha) {
    return (static_cast<std::uint32_t>(alpha) << 24) | 0xFFFFFFu;
}

// Renders what this sprite flushed last time, then queues and flushes this
// frame's quad: every picture shows one frame after it is queued.
void DrawLate(PlatHandle sprite, const PlatRect& dst, const PlatRect& src, std::uint32_t colour);
// The same block with the quad queued rotated by angle 0.
void DrawLateRotated(PlatHandle sprite, const PlatRect& dst, const PlatRect& src, std::uint32_t colour);
