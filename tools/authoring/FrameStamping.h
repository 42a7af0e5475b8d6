#pragma once
// Stamps the buffer-fullness field of every ADTS frame with the samples per channel that
// playback takes from it, so that a file delivers exactly its content.

#include <cstdint>
#include <string>
#include <vector>

namespace authoring {

// Frames the encoder writes for contentSamples behind the pre-roll, followed by
// trailingSamples: its own 1024-sample delay, then every input sample, in whole frames.
std::int64_t ExpectedFrameCount(std::int64_t contentSamples, std::int64_t trailingSamples);

// Frames 0 to F-2 of the content get 1024, frame F-1 the rest (1 to 1024), frames that only
// carry the trailing signal 0. Fails with one line in error, leaving adts unchanged, when the
// bytes are not whole ADTS frames without CRC of one raw data block each, or when their count
// is not ExpectedFrameCount.
// True when the first header declares the given channel count (as its channel_configuration,
// which the engine reads as the count) and sample rate.
bool CheckStreamFormat(const std::vector<unsigned char>& adts, unsigned channels,
                       unsigned sampleRate, std::string& error);

bool StampFrameSampleCounts(std::vector<unsigned char>& adts, std::int64_t contentSamples,
                            std::int64_t trailingSamples, std::string& error);

}  // namespace authoring
