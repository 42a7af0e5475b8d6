#pragma once
// Pipelines around luseamlesssrc for the element's tests: what reaches the sink, buffer by
// buffer, and how the pipeline ended.

#include <gst/gst.h>

#include <cstdint>
#include <string>
#include <vector>

// Loads the plugin from the build tree, as GST_PLUGIN_PATH would; false, said on stderr, when
// it cannot be loaded.
bool LoadPlugin();

// examples/demo/demo.xml of the source tree.
std::string DemoPlaylist();

struct CapturedBuffer {
    GstClockTime pts;
    GstClockTime duration;
    std::uint64_t offset;
    std::uint64_t offsetEnd;
    bool discont;
    std::size_t bytes;
};

struct Capture {
    std::vector<std::uint8_t> data;
    std::vector<CapturedBuffer> buffers;
    GstMessageType ending = GST_MESSAGE_UNKNOWN;  // EOS, ERROR or SEGMENT_DONE
    std::string error;                            // the error message's text
    GQuark errorDomain = 0;
    gint errorCode = 0;
    bool seekAccepted = true;
    gint64 position = -1;  // the source's answer to a position query at the end
    gint64 duration = -1;  // duration query in PAUSED
    // What reached the sink after the last flush: its events in order, the last segment.
    std::vector<GstEventType> events;
    GstSegment segment{};

    std::vector<std::int16_t> Pcm16() const;
    std::vector<float> Floats() const;
};

struct SeekRequest {
    GstClockTime start = 0;
    GstClockTime stop = GST_CLOCK_TIME_NONE;
    GstSeekFlags flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    gdouble rate = 1.0;
    GstFormat format = GST_FORMAT_TIME;  // of start and stop
    bool fromEnd = false;                // start counts back from the end
    bool inReady = false;                // sent to the source in READY, before it starts
};

// Runs "<source> ! <caps> ! fakesink" to its end: sends the seeks asked for in READY, prerolls,
// sends the others (up to the first seek refused), plays. The source description names the
// element, e.g. "luseamlesssrc location=... duration=...".
Capture Play(const std::string& source, const std::string& caps = "audio/x-raw",
             const std::vector<SeekRequest>& seeks = {});

// The 16-bit values of `luseamless render` with the given arguments after the playlist.
std::vector<std::int16_t> Render(const std::vector<std::string>& arguments);

// The pipeline's first error or EOS within a few seconds.
GstMessage* WaitForEnd(GstElement* pipeline);
