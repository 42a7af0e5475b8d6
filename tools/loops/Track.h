#pragma once
// The signal that loop analysis looks at: the mean of a track's channels, at its own rate.

#include <cstdint>
#include <vector>

namespace loops {

struct Track {
    std::vector<float> mono;
    unsigned sampleRate = 0;

    std::int64_t Frames() const { return static_cast<std::int64_t>(mono.size()); }
    double Seconds(std::int64_t frames) const { return static_cast<double>(frames) / sampleRate; }
};

// The mean of the channels of interleaved samples.
Track MonoTrack(const std::vector<float>& interleaved, unsigned channels, unsigned sampleRate);

}  // namespace loops
