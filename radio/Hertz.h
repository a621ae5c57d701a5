// Dial frequencies arrive as doubles; drivers count whole hertz in 32-bit longs.
#pragma once

#include <cstdint>

// Truncated toward zero to a 32-bit signed count. A value outside that range (or not a number)
// cannot be a dial frequency; it is held at the nearest end instead of being undefined.
inline int32_t wholeHertz(double hz) {
    if (!(hz > static_cast<double>(INT32_MIN) - 1.0)) {
        return hz != hz ? 0 : INT32_MIN;
    }
    if (!(hz < static_cast<double>(INT32_MAX) + 1.0)) {
        return INT32_MAX;
    }
    return static_cast<int32_t>(hz);
}

// The nearest whole number of steps, halves rounding up: (h + step / 2) / step.
inline int32_t nearestSteps(int32_t hz, int32_t step) {
    return static_cast<int32_t>((static_cast<int64_t>(hz) + step / 2) / step);
}

// A frequency from a count of steps: the 32-bit product, wrapping as 32-bit arithmetic does.
inline int32_t stepsToHertz(int32_t steps, int32_t step) {
    return static_cast<int32_t>(static_cast<uint32_t>(steps) * static_cast<uint32_t>(step));
}
