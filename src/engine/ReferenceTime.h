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

// Playing time of `frames` sample frames (0 or more) at `sampleRate` frames a second, rounded
// once to the nearest unit; 0 at a rate of 0. Whole seconds are taken apart first, so the time
// is exact for pieces of any length.
inline REFERENCE_TIME FramesToTime(std::int64_t frames, std::uint32_t sampleRate) {
    if (sampleRate == 0) {
        return 0;
    }
    const std::int64_t rate = sampleRate;
    return frames / rate * 10000000 + (frames % rate * 20000000 + rate) / (2 * rate);
}

// Time stamp of the sample frame `frames` frames after the start position at the playback rate
// (above 0): its playing time divided by the rate, rounded once; the range's ends beyond it.
inline REFERENCE_TIME FrameStamp(std::int64_t frames, std::uint32_t sampleRate,
                                 double playbackRate) {
    if (playbackRate == 1.0 || sampleRate == 0) {
        return FramesToTime(frames, sampleRate);
    }
    const double stamp = static_cast<double>(frames) * 10000000.0 / sampleRate / playbackRate;
    if (!(stamp < 9223372036854775807.0)) {
        return std::numeric_limits<REFERENCE_TIME>::max();
    }
    return std::llround(stamp);
}
