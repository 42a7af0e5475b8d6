#pragma once
// Makes sample files that deliver exactly their content: AAC-encoded by ffmpeg with the
// decoder's start-up as pre-roll, and each frame stamped with the samples it contributes.

#include <string>
#include <vector>

struct SampleEncodeRequest {
    std::vector<float> content;  // interleaved, full scale +-1.0
    // Optional real signal around the content, interleaved: what precedes it (up to 576 sample
    // frames are used) and what follows it (up to 2048). They improve the seams of cut files.
    std::vector<float> before;
    std::vector<float> after;
    unsigned channels = 2;
    unsigned sampleRate = 44100;
    int bitrate = 192000;  // bits per second
};

// Writes the ADTS file to outputPath. On failure returns false and sets error to one line.
bool EncodeSampleFile(const SampleEncodeRequest& request, const std::string& outputPath,
                      std::string& error);
