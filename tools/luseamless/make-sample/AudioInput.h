#pragma once
// Audio files as floats at full scale +-1.0: what libsndfile reads (WAV, FLAC, Ogg, MP3, AIFF),
// and everything else through ffmpeg (AAC, Opus, ...), never resampled.

#include <cstdint>
#include <string>
#include <vector>

struct AudioContent {
    std::vector<float> samples;  // interleaved
    unsigned channels = 0;
    unsigned sampleRate = 0;
    std::string title;  // the file's title tag; empty without one

    std::int64_t Frames() const { return channels == 0 ? 0 : samples.size() / channels; }
    // The sample frames [begin, end), interleaved.
    std::vector<float> Between(std::int64_t begin, std::int64_t end) const {
        return {samples.begin() + begin * channels, samples.begin() + end * channels};
    }
};

// Throws CommandFailure when the file cannot be read.
AudioContent ReadAudio(const std::string& path);
