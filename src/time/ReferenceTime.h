#pragma once
// Time as every layer counts it: signed 64-bit units of 100 ns. Conversions round once and
// arithmetic saturates instead of overflowing.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

using REFERENCE_TIME = std::int64_t;

constexpr REFERENCE_TIME kUnitsPerSecond = 10000000;
constexpr std::int64_t kNanosecondsPerUnit = 100;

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

// Seconds to units, rounded down; false for NaN and for values outside the range.
inline bool SecondsToReferenceTime(double seconds, REFERENCE_TIME& time) {
    double units = std::floor(seconds * static_cast<double>(kUnitsPerSecond));
    if (!(units >= -9223372036854775808.0 && units < 9223372036854775808.0)) {
        return false;
    }
    time = static_cast<REFERENCE_TIME>(units);
    return true;
}

// A time of 0 or more as decimal seconds with seven digits, which SecondsToReferenceTime reads
// back as exactly that time. Where the seven digits read as a hair less, which rounds down to
// the unit before, an eighth digit puts the text in the middle of the unit.
inline std::string ExactSecondsText(REFERENCE_TIME time) {
    const long long whole = time / kUnitsPerSecond;
    const long long fraction = time % kUnitsPerSecond;
    char text[48];
    std::snprintf(text, sizeof(text), "%lld.%07lld", whole, fraction);
    // from_chars reads the C locale's numbers whatever the process's locale says.
    double seconds = 0.0;
    std::from_chars(text, text + std::char_traits<char>::length(text), seconds);
    REFERENCE_TIME back = 0;
    if (!SecondsToReferenceTime(seconds, back) || back != time) {
        std::snprintf(text, sizeof(text), "%lld.%07lld5", whole, fraction);
    }
    return text;
}

inline double ReferenceTimeToSeconds(REFERENCE_TIME time) {
    return static_cast<double>(time) / static_cast<double>(kUnitsPerSecond);
}

// Playing time of `frames` sample frames (0 or more) at `sampleRate` frames a second, rounded
// once to the nearest unit; 0 at a rate of 0. Whole seconds are taken apart first, so the time
// is exact for pieces of any length.
inline REFERENCE_TIME FramesToTime(std::int64_t frames, std::uint32_t sampleRate) {
    if (sampleRate == 0) {
        return 0;
    }
    const std::int64_t rate = sampleRate;
    return frames / rate * kUnitsPerSecond +
           (frames % rate * 2 * kUnitsPerSecond + rate) / (2 * rate);
}

// `time` counted in frames at `sampleRate`: whole seconds apart first, so that the quotient is
// exact at any time and rate, rounded down or to the nearest (halves away from 0), saturating.
inline std::int64_t TimeInFrames(REFERENCE_TIME time, std::uint32_t sampleRate, bool nearest) {
    const std::int64_t rate = sampleRate;
    const std::int64_t part = time % kUnitsPerSecond * rate;  // below 2^56 in size
    std::int64_t frames = 0;
    if (nearest) {
        frames = (part + (part < 0 ? -kUnitsPerSecond : kUnitsPerSecond) / 2) / kUnitsPerSecond;
    } else {
        frames = part / kUnitsPerSecond - (part % kUnitsPerSecond < 0 ? 1 : 0);
    }
    std::int64_t whole = 0;
    if (__builtin_mul_overflow(time / kUnitsPerSecond, rate, &whole)) {
        return time > 0 ? std::numeric_limits<std::int64_t>::max()
                        : std::numeric_limits<std::int64_t>::min();
    }
    return SaturatingAdd(whole, frames);
}

// Whole sample frames at `sampleRate` that have begun by `time`: rounded down.
inline std::int64_t FramesBefore(REFERENCE_TIME time, std::uint32_t sampleRate) {
    return TimeInFrames(time, sampleRate, false);
}

// The earliest time by which `frames` sample frames (0 or more) at `sampleRate` (above 0) have
// begun, so that FramesBefore gives `frames` again: the frame's exact time rounded up.
inline REFERENCE_TIME FrameStartTime(std::int64_t frames, std::uint32_t sampleRate) {
    const std::int64_t rate = sampleRate;
    return frames / rate * kUnitsPerSecond + (frames % rate * kUnitsPerSecond + rate - 1) / rate;
}

// Sample frames at `sampleRate` nearest to `time`.
inline std::int64_t NearestFrames(REFERENCE_TIME time, std::uint32_t sampleRate) {
    return TimeInFrames(time, sampleRate, true);
}

// Time stamp of the sample frame `frames` frames after the start position at the playback rate
// (above 0): its playing time divided by the rate, rounded once; the range's ends beyond it.
inline REFERENCE_TIME FrameStamp(std::int64_t frames, std::uint32_t sampleRate,
                                 double playbackRate) {
    if (playbackRate == 1.0 || sampleRate == 0) {
        return FramesToTime(frames, sampleRate);
    }
    const double stamp = static_cast<double>(frames) * static_cast<double>(kUnitsPerSecond) /
                         sampleRate / playbackRate;
    if (!(stamp < 9223372036854775807.0)) {
        return std::numeric_limits<REFERENCE_TIME>::max();
    }
    return std::llround(stamp);
}
