/*
 * Converts between frame counts and nanoseconds by GStreamer's scaling helpers, whose wide
 * intermediates keep the product from overflowing; the functions differ in rounding.
 */
#include "FrameTimes.h"

#include "LuSeamlessEngine.h"
#include "ReferenceTime.h"

GstClockTime FrameTime(std::uint64_t frame, std::uint32_t rate) {
    return gst_util_uint64_scale_int(frame, GST_SECOND, static_cast<gint>(rate));
}

// At 44100 Hz frame 1 is stamped 22675, yet that time gives frame 0 here; StartOfFrame exists for
// starts.
std::uint64_t FrameAt(GstClockTime time, std::uint32_t rate) {
    return gst_util_uint64_scale_int(time, static_cast<gint>(rate), GST_SECOND);
}

std::uint64_t FramesBefore(GstClockTime time, std::uint32_t rate) {
    return gst_util_uint64_scale_int_ceil(time, static_cast<gint>(rate), GST_SECOND);
}

std::uint64_t NearestFrame(GstClockTime time, std::uint32_t rate) {
    return gst_util_uint64_scale_int_round(time, static_cast<gint>(rate), GST_SECOND);
}

GstClockTime StartOfFrame(std::uint64_t frame, std::uint32_t rate) {
    return static_cast<GstClockTime>(FrameStartTime(static_cast<std::int64_t>(frame), rate)) *
           kNanosecondsPerUnit;
}
