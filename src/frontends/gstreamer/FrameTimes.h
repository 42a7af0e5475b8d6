#pragma once
// Sample frames of the stream and GStreamer's nanoseconds, at the stream's rate.

#include <gst/gst.h>

#include <cstdint>

// The time stamp of a frame, rounded down.
GstClockTime FrameTime(std::uint64_t frame, std::uint32_t rate);

// The frame a time falls in: a segment that starts there starts with it.
std::uint64_t FrameAt(GstClockTime time, std::uint32_t rate);

// The frames that begin before a time: a segment that stops there ends after them.
std::uint64_t FramesBefore(GstClockTime time, std::uint32_t rate);

// The frame whose stamp lies nearest to a time, as a position in samples says it.
std::uint64_t NearestFrame(GstClockTime time, std::uint32_t rate);

// A start time that the stamps and the engine both place on frame: the first 100 ns unit of the
// frame, which the engine counts in.
GstClockTime StartOfFrame(std::uint64_t frame, std::uint32_t rate);
