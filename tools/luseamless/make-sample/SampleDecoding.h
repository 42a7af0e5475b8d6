#pragma once
// A sample file as the filter plays it: the engine and its decoder on a playlist of that file
// alone.

#include <cstdint>
#include <string>
#include <vector>

struct DecodedSample {
    std::vector<float> samples;  // interleaved, every frame the filter delivers for the file
    unsigned channels = 0;
    unsigned sampleRate = 0;
};

// Throws CommandFailure when the file cannot be played.
DecodedSample DecodeSampleWithEngine(const std::string& path);

// Signal-to-noise ratio in dB of decoded against ideal over their common values; +inf when
// they are equal, and -inf for silence against a signal.
double SnrDb(const std::vector<float>& decoded, const std::vector<float>& ideal);
