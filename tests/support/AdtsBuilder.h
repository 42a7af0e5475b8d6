#pragma once
// Composes ADTS files from header fields, for tests that need no real audio.

#include <cstdint>
#include <string>
#include <vector>

struct AdtsFrameFields {
    int frameLength = 16;          // whole frame, header included; at least 11 for a tag
    int sampleCount = 0x7FF;       // the buffer-fullness field
    int sampleRateIndex = 4;       // 44.1 kHz
    int channelConfiguration = 2;  // stereo
    std::uint32_t tag = 0;         // 32-bit frame tag after the header (read by the fake decoder)
    bool mpeg2 = false;            // the ID bit
    bool crc = false;              // protection_absent = 0
    int layer = 0;
};

// Appends one frame to bytes.
void AppendAdtsFrame(std::vector<unsigned char>& bytes, const AdtsFrameFields& fields);

// count frames of 1024 samples (fullness 0x7FF), tagged firstTag, firstTag + 1, ...
std::vector<unsigned char> AdtsFile(int count, std::uint32_t firstTag = 0,
                                    const AdtsFrameFields& shape = {});

// Offsets of the whole frames an ADTS file begins with, up to the first bytes that are none.
std::vector<std::size_t> AdtsFrameOffsets(const std::vector<unsigned char>& bytes);

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);
