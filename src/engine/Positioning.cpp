#include <cmath>

#include "LuSeamlessEngine.h"
#include "ReferenceTime.h"

namespace {

// The same start-up rules as the decode pipeline, per channel.
constexpr std::uint64_t kPrimingSamples = 1600;
constexpr std::uint64_t kFirstBlockEnd = 2048;
constexpr std::uint64_t kFirstBlockSamples = 448;
constexpr std::int64_t kFrameSamples = 1024;

}  // namespace

bool CLuSeamlessEngine::Seek(REFERENCE_TIME t) {
    if (!started || streamSampleRate == 0 || streamChannels == 0) {
        return false;
    }
    REFERENCE_TIME entryStart = 0;
    std::size_t target = PlayList.size();
    for (std::size_t i = 0; i < PlayList.size(); ++i) {
        REFERENCE_TIME entryEnd = SaturatingAdd(entryStart, SampleDuration(PlayList[i]));
        if (entryEnd > t) {
            target = i;
            break;
        }
        entryStart = entryEnd;
    }
    if (target == PlayList.size()) {
        return false;
    }
    playListCursor = target;
    if (!OpenNextFile()) {
        return false;
    }

    const std::uint64_t channels = streamChannels;
    const REFERENCE_TIME positionInEntry = t - entryStart;
    if (positionInEntry != 0) {
        const double unitsPerSample = 10000000.0 / static_cast<double>(streamSampleRate);
        bool firstFrame = true;
        std::uint64_t skippedOutput = 0;
        pendingSkip = 0;
        for (;;) {
            std::int32_t frameLength = 0;
            std::int32_t frameSamples = 0;
            if (!frameReader.SkipFrame(frameLength, frameSamples)) {
                return false;
            }
            std::uint64_t n = static_cast<std::uint64_t>(frameSamples);
            if (firstFrame) {
                firstFrame = false;
                n = 0;
            }
            samplesDecodedInFile += channels * n;
            if (n == 0 || samplesDecodedInFile <= kPrimingSamples * channels) {
                continue;
            }
            if (samplesDecodedInFile <= kFirstBlockEnd * channels) {
                n = kFirstBlockSamples;
            }
            skippedOutput += n;
            double nextFrameEnd =
                std::floor(static_cast<double>(skippedOutput + kFrameSamples) * unitsPerSample);
            if (static_cast<REFERENCE_TIME>(nextFrameEnd) <= positionInEntry) {
                continue;
            }
            // The target lies in the next frame.
            std::int64_t s = static_cast<std::int64_t>(
                                 std::floor(static_cast<double>(positionInEntry) / unitsPerSample)) -
                             static_cast<std::int64_t>(skippedOutput);
            pendingSkip = (s >= 0 && s < kFrameSamples)
                              ? static_cast<std::int32_t>(s * static_cast<std::int64_t>(channels))
                              : 0;
            break;
        }
        // The decoder yields nothing for the first frame it is given: give it the last frame
        // stepped over, still at the start of the reader's buffer, so that the next frame decodes
        // as in straight play.
        const unsigned char reserved[RBDEC_RESERVED_SIZE] = {};
        DecodedBlock warmUp{};
        decoder.decodeFrame(decoderHandle, frameReader.readBuffer, frameReader.lastFrameLength,
                            &warmUp, reserved);
    } else {
        pendingSkip = 0;
    }
    samplesDelivered = static_cast<std::int64_t>(std::floor(
        static_cast<double>(t) / 10000000.0 * streamSampleRate * static_cast<double>(channels)));
    return true;
}
