#pragma once
#include <cstddef>
#include <cstdint>

// The copy of joystick 0 that a scene takes each frame. The layout is the
// 136-byte joystick state the game was written against: the X and Y axes
// first (about -65535..+65535, Y grows downwards), one byte per button from
// offset 120. A button is pressed when its byte is exactly 1.
struct PadState {
    std::int32_t x;
    std::int32_t y;
    std::int32_t z;
    std::int32_t rx;
    std::int32_t ry;
    std::int32_t rz;
    std::int32_t slider[2];
    std::uint32_t pov[4];
    std::uint8_t reserved[72];
    std::uint8_t buttons[16];
};
static_assert(sizeof(PadState) == 136, "PadState must keep its 136-byte layout");
static_assert(offsetof(PadState, buttons) == 120, "buttons start at offset 120");

// An axis counts as pushed beyond a third of its range.
constexpr std::int32_t kPadAxisThreshold = 21845;
