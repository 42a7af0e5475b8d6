#pragma once
// WAV files for the tool's tests, through libsndfile.

#include <cstdint>
#include <string>
#include <vector>

struct Wav {
    bool read = false;
    unsigned channels = 0;
    unsigned sampleRate = 0;
    int format = 0;                    // libsndfile's format code
    std::vector<std::int16_t> values;  // interleaved

    std::int64_t Frames() const { return channels == 0 ? 0 : values.size() / channels; }
    // The values at full scale +-1.0.
    std::vector<float> Floats() const;
};

Wav ReadWav(const std::string& path);

// Writes 32-bit float samples, so that a test's signal reaches the tool unquantized; with a
// title tag unless title is empty.
void WriteFloatWav(const std::string& path, const std::vector<float>& samples, unsigned channels,
                   unsigned sampleRate, const std::string& title = "");
