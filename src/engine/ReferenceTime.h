#pragma once
// Arithmetic on REFERENCE_TIME (signed 64-bit, 100 ns units) that cannot overflow.

#include <cmath>
#include <cstdint>
#include <limits>

#include "AdtsFrameReader.h"

inline REFERENCE_TIME SaturatingAdd(REFERENCE_TIME a, REFERENCE_TIME b) {
    REFERENCE_TIME sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<REFERENCE_TIME>::max()
                     : std::numeric_limits<REFERENCE_TIME>::min();
    }
    return sum;
}

inline REFERENCE_TIME SaturatingSubtract(REFERENCE_TIME a, REFERENCE_TIME b) {
    REFERENCE_TIME difference = 0;
    if (__builtin_sub_overflow(a, b, &difference)) {
        return b < 0 ? std::numeric_limits<REFERENCE_TIME>::max()
                     : std::numeric_limits<REFERENCE_TIME>::min();
    }
    return difference;
}

// Seconds to REFERENCE_TIME, rounded down; false for NaN and for values outside the range.
inline bool SecondsToReferenceTime(double seconds, REFERENCE_TIME& time) {
    double units = std::floor(seconds * 10000000.0);
    if (!(units >= -9223372036854775808.0 && units < 9223372036854775808.0)) {
        return false;
    }
    time = static_cast<REFERENCE_TIME>(units);
    return true;
}
