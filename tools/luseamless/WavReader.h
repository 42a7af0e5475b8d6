#pragma once
// Audio files read with libsndfile, as floats at full scale +-1.0.

#include <string>
#include <vector>

struct WavContent {
    std::vector<float> samples;  // interleaved
    unsigned channels = 0;
    unsigned sampleRate = 0;
};

// Throws CommandFailure when the file cannot be read.
WavContent ReadWav(const std::string& path);
