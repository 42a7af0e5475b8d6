#include "FrameStamping.h"

#include "EncoderInput.h"

namespace authoring {

namespace {

constexpr std::int64_t kFrameSamples = 1024;
// Per channel: the samples of a file that playback never delivers, the decoder's silent first
// frame and the pre-roll.
constexpr std::int64_t kUndelivered = kFrameSamples + kPreRollSamples;
constexpr std::size_t kHeaderSize = 7;

std::size_t FrameLength(const unsigned char* h) {
    return (static_cast<std::size_t>(h[3] & 0x03) << 11) | (static_cast<std::size_t>(h[4]) << 3) |
           (h[5] >> 5);
}

void SetSampleCount(unsigned char* h, std::int64_t count) {
    const unsigned value = static_cast<unsigned>(count);
    h[5] = static_cast<unsigned char>((h[5] & 0xE0) | ((value >> 6) & 0x1F));
    h[6] = static_cast<unsigned char>(((value & 0x3F) << 2) | (h[6] & 0x03));
}

// Offsets of the frames, or false with error set.
bool SplitFrames(const std::vector<unsigned char>& adts, std::vector<std::size_t>& offsets,
                 std::string& error) {
    std::size_t at = 0;
    while (at < adts.size()) {
        const unsigned char* h = adts.data() + at;
        if (adts.size() - at < kHeaderSize || h[0] != 0xFF || (h[1] & 0xF6) != 0xF0) {
            error = "no ADTS frame at byte " + std::to_string(at);
            return false;
        }
        if ((h[1] & 0x01) == 0) {
            // The CRC covers the header, so stamping would break it.
            error = "ADTS frame with CRC at byte " + std::to_string(at);
            return false;
        }
        if ((h[6] & 0x03) != 0) {
            error = "ADTS frame with several raw data blocks at byte " + std::to_string(at);
            return false;
        }
        const std::size_t length = FrameLength(h);
        if (length < kHeaderSize || length > adts.size() - at) {
            error = "ADTS frame of bad length at byte " + std::to_string(at);
            return false;
        }
        offsets.push_back(at);
        at += length;
    }
    return true;
}

constexpr unsigned kSampleRates[16] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                       16000, 12000, 11025, 8000,  7350,  0,     0,     0};

}  // namespace

bool CheckStreamFormat(const std::vector<unsigned char>& adts, unsigned channels,
                       unsigned sampleRate, std::string& error) {
    if (adts.size() < kHeaderSize) {
        error = "encoder wrote no frame";
        return false;
    }
    const unsigned char* h = adts.data();
    const unsigned configuration = ((h[2] & 1u) << 2) | (h[3] >> 6);
    const unsigned rate = kSampleRates[(h[2] >> 2) & 15];
    if (configuration != channels || rate != sampleRate) {
        error = "encoder wrote channel configuration " + std::to_string(configuration) + " at " +
                std::to_string(rate) + " Hz, expected " + std::to_string(channels) +
                " channels at " + std::to_string(sampleRate) + " Hz";
        return false;
    }
    return true;
}

std::int64_t ExpectedFrameCount(std::int64_t contentSamples, std::int64_t trailingSamples) {
    return (contentSamples + trailingSamples + kUndelivered + kFrameSamples - 1) / kFrameSamples;
}

bool StampFrameSampleCounts(std::vector<unsigned char>& adts, std::int64_t contentSamples,
                            std::int64_t trailingSamples, std::string& error) {
    std::vector<std::size_t> offsets;
    if (!SplitFrames(adts, offsets, error)) {
        return false;
    }
    const std::int64_t expected = ExpectedFrameCount(contentSamples, trailingSamples);
    const auto frames = static_cast<std::int64_t>(offsets.size());
    if (frames != expected) {
        error = "encoder wrote " + std::to_string(frames) + " frames, expected " +
                std::to_string(expected);
        return false;
    }
    const std::int64_t contentFrames = ExpectedFrameCount(contentSamples, 0);
    const std::int64_t lastCount =
        contentSamples + kUndelivered - kFrameSamples * (contentFrames - 1);
    for (std::int64_t i = 0; i < frames; ++i) {
        std::int64_t count = 0;
        if (i < contentFrames - 1) {
            count = kFrameSamples;
        } else if (i == contentFrames - 1) {
            count = lastCount;
        }
        SetSampleCount(adts.data() + offsets[static_cast<std::size_t>(i)], count);
    }
    return true;
}

}  // namespace authoring
