#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

// Angles of motion are radians; these are the ones the patterns are built on.
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;

// Every float-to-int conversion of the game truncates toward zero. A value
// that is not a number, or does not fit, would be undefined behaviour in a
// plain cast; here NaN gives 0 and out-of-range values saturate.
inline std::int32_t TruncToInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value <= -2147483648.0) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

// Integer half of a size, truncated toward zero (-400 for -800): the draw
// passes subtract it from a double position.
inline std::int32_t HalfOf(std::int32_t n) { return n / 2; }
