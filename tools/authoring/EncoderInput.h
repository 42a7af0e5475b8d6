#pragma once
// The signal handed to the AAC encoder: pre-roll, content, and the real signal that follows.

#include <cstdint>
#include <string>
#include <vector>

#include "SampleEncoder.h"

namespace authoring {

// Per channel: the decoder's first frame and the encoder's priming that playback drops.
constexpr std::int64_t kPreRollSamples = 1600;
// Per channel: how much of the real signal before the cut goes into the pre-roll; less than
// this leaves a start-of-stream artefact in the delivered part.
constexpr std::int64_t kRealPreRollSamples = 576;
constexpr std::int64_t kMaxTrailingSamples = 2048;
// Per channel: the shortest content a file can deliver, the part of its first delivered block.
constexpr std::int64_t kShortestContent = 448;

struct EncoderInput {
    std::vector<float> samples;    // interleaved
    std::int64_t contentSamples;   // per channel
    std::int64_t trailingSamples;  // per channel, after the content
};

// True when an ADTS header can carry the channel count and the rate; otherwise false with one
// line in error that names what it can.
bool CheckFormat(unsigned channels, unsigned rate, std::string& error);

// Checks the request; on failure returns false and sets error to one line.
bool CheckRequest(const SampleEncodeRequest& request, std::string& error);

// Pre-roll of zeros and up to kRealPreRollSamples of `before`, the content, then up to
// kMaxTrailingSamples of `after`. The request must have passed CheckRequest.
EncoderInput BuildEncoderInput(const SampleEncodeRequest& request);

}  // namespace authoring
