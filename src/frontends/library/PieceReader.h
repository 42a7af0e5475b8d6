#pragma once
// The piece of one opened playlist as a host of the C library reads it: the engine started as
// the filter starts it, its blocks delivered as the filter's pin delivers them, and handed out as
// whole frames in reads of any size, 16-bit or float, from any position.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "LuSeamlessEngine.h"
#include "luseamless.h"

// A call's status and, for a failure, its reason for the user (empty for the status's own text).
struct Outcome {
    luseamless_status status = LUSEAMLESS_OK;
    std::string reason;
};

class PieceReader {
  public:
    // Starts the piece of the playlist at path at its default length and fade.
    Outcome Open(const std::string& path);
    bool Opened() const { return opened; }
    // Read or sought since it was opened: its length and fade are fixed.
    bool Touched() const { return touched; }

    Outcome SetDuration(REFERENCE_TIME duration);
    Outcome SetFade(REFERENCE_TIME fade);

    std::uint32_t Channels() const { return channels; }
    std::uint32_t SampleRate() const { return sampleRate; }
    std::int64_t LengthFrames() const;
    REFERENCE_TIME Length() const { return engine.RequestedDuration(); }
    std::int64_t Position() const { return startFrame + framesSinceStart; }

    Outcome Read(std::int16_t* frames, std::size_t capacity, std::size_t& read);
    Outcome Read(float* frames, std::size_t capacity, std::size_t& read);

    Outcome SeekTime(REFERENCE_TIME time);
    Outcome SeekFrame(std::int64_t frame);

    const CLuSeamlessEngine& Engine() const { return engine; }

  private:
    template <typename Value>
    Outcome ReadFrames(Value* frames, std::size_t capacity, std::size_t& read);
    // The next block after the values not yet handed out; false at the end or on a failure.
    bool Refill();
    // Repositions the engine to time, which lies in the piece, or ends the stream at its end.
    Outcome MoveTo(REFERENCE_TIME time);

    CLuSeamlessEngine engine;
    std::string path;
    bool opened = false;
    bool touched = false;
    std::uint32_t channels = 0;
    std::uint32_t sampleRate = 0;
    // The values of the current block: the decoder's own, or when the block before left a frame
    // unfinished, that frame's first values and the block's, joined here.
    const float* values = nullptr;
    std::vector<float> joined;
    std::size_t filled = 0;        // values held
    std::size_t handedOut = 0;     // of those, values read
    bool ended = false;            // the stream delivers no further block
    Outcome failure;               // why it stopped, until the next seek
    REFERENCE_TIME startTime = 0;  // of the last seek, 0 from the opening
    std::int64_t startFrame = 0;
    std::int64_t framesSinceStart = 0;
};
