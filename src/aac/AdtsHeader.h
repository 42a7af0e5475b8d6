#pragma once
// The fixed header that starts every ADTS frame, read and written in this one place. The
// buffer-fullness field carries the frame's sample count (the authoring tool stamps it); 0x7FF,
// which encoders write, means a whole frame. Header-only: the decoder libraries, loaded and
// unloaded by the engine, carry a copy of their own.

#include <cstddef>
#include <cstdint>

constexpr std::int32_t kAdtsHeaderSize = 7;
constexpr std::int32_t kAdtsFrameSamples = 1024;  // per channel, one AAC frame
constexpr std::uint32_t kAdtsUnstamped = 0x7FF;   // the buffer fullness of a frame without a count

struct AdtsHeader {
    bool mpeg2 = false;         // the ID bit
    bool hasCrc = false;        // protection_absent is 0: a CRC follows the header
    std::uint32_t profile = 1;  // AAC LC
    std::uint32_t sampleRateIndex = 0;
    std::uint32_t sampleRate = 0;            // 0 for an index without a rate
    std::uint32_t channelConfiguration = 0;  // taken as the channel count
    std::int32_t frameLength = 0;            // bytes of the whole frame, header included
    std::uint32_t bufferFullness = kAdtsUnstamped;
    std::uint32_t rawDataBlocks = 0;  // number_of_raw_data_blocks_in_frame: 0 for one

    // The samples per channel the frame counts for.
    std::int32_t SampleCount() const {
        return bufferFullness == kAdtsUnstamped ? kAdtsFrameSamples
                                                : static_cast<std::int32_t>(bufferFullness);
    }
};

constexpr std::uint32_t kAdtsSampleRates[16] = {96000, 88200, 64000, 48000, 44100, 32000,
                                                24000, 22050, 16000, 12000, 11025, 8000,
                                                7350,  0,     0,     0};

// The sampling_frequency_index of rate, or -1 when no index has it.
inline int AdtsSampleRateIndex(std::uint32_t rate) {
    for (int i = 0; i < 16; ++i) {
        if (rate != 0 && kAdtsSampleRates[i] == rate) {
            return i;
        }
    }
    return -1;
}

// Whether the size bytes at data begin with an ADTS header: the sync word and layer 0. When
// they do, header holds its fields.
inline bool ParseAdtsHeader(const unsigned char* data, std::int64_t size, AdtsHeader& header) {
    if (data == nullptr || size < kAdtsHeaderSize || data[0] != 0xFF || (data[1] & 0xF6) != 0xF0) {
        return false;
    }
    const unsigned char* h = data;
    header.mpeg2 = (h[1] & 0x08) != 0;
    header.hasCrc = (h[1] & 0x01) == 0;
    header.profile = h[2] >> 6;
    header.sampleRateIndex = (h[2] >> 2) & 0x0F;
    header.sampleRate = kAdtsSampleRates[header.sampleRateIndex];
    header.channelConfiguration = ((h[2] & 0x01u) << 2) | (h[3] >> 6);
    header.frameLength = ((h[3] & 0x03) << 11) | (h[4] << 3) | (h[5] >> 5);
    header.bufferFullness = ((h[5] & 0x1Fu) << 6) | (h[6] >> 2);
    header.rawDataBlocks = h[6] & 0x03u;
    return true;
}

inline bool IsAdtsHeader(const unsigned char* data, std::int64_t size) {
    AdtsHeader header;
    return ParseAdtsHeader(data, size, header);
}

// Sets the buffer-fullness field of the header at h, leaving every other field as it is.
inline void SetAdtsBufferFullness(unsigned char* h, std::uint32_t fullness) {
    h[5] = static_cast<unsigned char>((h[5] & 0xE0) | ((fullness >> 6) & 0x1F));
    h[6] = static_cast<unsigned char>(((fullness & 0x3F) << 2) | (h[6] & 0x03));
}

// The kAdtsHeaderSize bytes of header at out, layer 0; each field is cut to its width.
inline void WriteAdtsHeader(const AdtsHeader& header, unsigned char* out) {
    const auto length = static_cast<std::uint32_t>(header.frameLength);
    out[0] = 0xFF;
    out[1] = static_cast<unsigned char>(0xF0 | (header.mpeg2 ? 0x08 : 0) | (header.hasCrc ? 0 : 1));
    out[2] = static_cast<unsigned char>(((header.profile & 3) << 6) |
                                        ((header.sampleRateIndex & 0x0F) << 2) |
                                        ((header.channelConfiguration >> 2) & 1));
    out[3] =
        static_cast<unsigned char>(((header.channelConfiguration & 3) << 6) | ((length >> 11) & 3));
    out[4] = static_cast<unsigned char>((length >> 3) & 0xFF);
    out[5] = static_cast<unsigned char>((length & 7) << 5);
    out[6] = static_cast<unsigned char>(header.rawDataBlocks & 3);
    SetAdtsBufferFullness(out, header.bufferFullness);
}
