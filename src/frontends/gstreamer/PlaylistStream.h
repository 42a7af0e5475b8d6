#pragma once
// The engine behind one started element: the piece, its format, and where the next buffer
// stands. The filter's pin delivers the same values from the same engine calls.

#include <gst/gst.h>

#include <cstdint>
#include <string>

#include "LuSeamlessEngine.h"
#include "Pcm16Delivery.h"

// What the element was told before it started.
struct PlaylistSettings {
    std::string location;
    std::uint64_t duration = 0;  // nanoseconds; 0: the playlist's default
    std::int64_t fade = -1;      // nanoseconds; -1: the playlist's default, 0: off
};

// A reason for the user with the GStreamer error it is reported as.
struct StreamFailure {
    GQuark domain = 0;
    gint code = 0;
    std::string text;
    std::string debug;  // for the developer: which step failed, on what
};

class PlaylistStream {
  public:
    // EmptySegment: the stream ends where the segment starts, before any buffer.
    enum class Next { Buffer, End, EmptySegment, Failure };

    // Loads the playlist and starts the piece; false with failure filled.
    bool Start(const PlaylistSettings& settings, StreamFailure& failure);

    std::uint32_t Channels() const { return channels; }
    std::uint32_t Rate() const { return rate; }
    // The frame the piece ends at, and its time: where the stream ends.
    std::uint64_t EndFrame() const;
    GstClockTime Length() const;
    // The author's warning when the length stops the piece before its outro; empty otherwise.
    std::string UnheardOutro() const;
    const ScalableAudioDocument& Document() const { return engine.Document(); }
    void DeliverFloats(bool floats) { floatValues = floats; }

    // The next blocks as one buffer stamped from the sample count; End (or EmptySegment) at the
    // requested length or at the segment's stop, Failure with failure filled (empty when it was
    // told already).
    Next Produce(GstBuffer*& buffer, StreamFailure& failure);

    // Moves the piece to start (and its end to stop, GST_CLOCK_TIME_NONE for none); false with
    // failure filled when the engine cannot go there. A start at or past the end ends the piece.
    bool Seek(GstClockTime start, GstClockTime stop, StreamFailure& failure);

  private:
    // The next block into out, as 16-bit values or floats; values counts them.
    Pcm16Delivery NextBlock(std::uint8_t* out, std::int64_t& values);

    CLuSeamlessEngine engine;
    std::string location;
    std::uint32_t channels = 0;
    std::uint32_t rate = 0;
    bool floatValues = false;
    bool untouched = true;          // nothing produced or sought since the start
    bool failed = false;            // a failed Seek or block production ended playback
    StreamFailure deferredFailure;  // the latter's reason, told after the values before it
    bool ended = false;             // the piece or the segment is over
    std::uint64_t nextFrame = 0;
    std::uint64_t stopFrame = UINT64_MAX;
    bool discont = true;
};
