#pragma once
// libavcodec's AAC decoder driven directly, without the engine or the decoder library: the
// baseline that the engine's cost is measured against.

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// libavcodec's own output (planar floats), or that output interleaved and converted to 16 bits
// as the pin delivers it (stereo only).
enum class DirectOutput { kPlanarFloat, kPcm16 };

// Decodes the ADTS files in order, each with a fresh decoder as the engine does, until the
// frames decoded would have delivered samplesPerChannel in playback (the stamped sample counts,
// less each file's 2624 of start-up and priming). Returns the frames decoded, or -1 when a file
// cannot be opened or decoded.
std::int64_t DecodeDirectly(const std::vector<std::string>& files, std::int64_t samplesPerChannel,
                            DirectOutput output);

}  // namespace bench
