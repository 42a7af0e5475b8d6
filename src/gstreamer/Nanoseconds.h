#pragma once
// GStreamer counts time in nanoseconds, the engine in units of 100 ns.

#include <cstdint>

constexpr std::int64_t kNanosecondsPerUnit = 100;
