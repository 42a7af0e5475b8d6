#pragma once
// Runs ffmpeg's native AAC encoder as a child process, without a shell.

#include <string>

namespace authoring {

struct AacEncoderJob {
    std::string rawPath;   // interleaved 32-bit little-endian floats
    std::string adtsPath;  // written by the encoder
    std::string logPath;   // receives the encoder's messages
    unsigned channels;
    unsigned sampleRate;
    int bitrate;
};

// True when the encoder ran and exited with 0; otherwise false with one line in error.
bool RunAacEncoder(const AacEncoderJob& job, std::string& error);

}  // namespace authoring
