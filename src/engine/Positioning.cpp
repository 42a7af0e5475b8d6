#include <algorithm>
#include <cmath>
#include <utility>

#include "LuSeamlessEngine.h"

namespace {

// The same start-up rules as the decode pipeline, per channel.
constexpr std::uint64_t kPrimingSamples = 1600;
constexpr std::uint64_t kFirstBlockEnd = 2048;
constexpr std::uint64_t kFirstBlockSamples = 448;

}  // namespace

bool CLuSeamlessEngine::Seek(REFERENCE_TIME t) {
    // A time before the piece, like one after it, lies in no entry.
    if (!started || streamSampleRate == 0 || streamChannels == 0 || t < 0) {
        return false;
    }
    // The first entry that ends after t; one that ends exactly at t gives way to the next.
    const auto entryEnd = std::upper_bound(playListEnds.begin(), playListEnds.end(), t);
    if (entryEnd == playListEnds.end()) {
        return false;
    }
    const std::size_t target = static_cast<std::size_t>(entryEnd - playListEnds.begin());
    const REFERENCE_TIME entryStart = target == 0 ? 0 : playListEnds[target - 1];
    playListCursor = target;
    if (!OpenNextFile()) {
        return false;
    }

    const std::uint64_t channels = streamChannels;
    const REFERENCE_TIME positionInEntry = t - entryStart;
    pendingSkip = 0;
    std::uint64_t targetSample = 0;
    if (positionInEntry != 0) {
        const double unitsPerSample = 10000000.0 / static_cast<double>(streamSampleRate);
        targetSample = static_cast<std::uint64_t>(
            std::floor(static_cast<double>(positionInEntry) / unitsPerSample));
        // Frames are stepped over by their headers; the one whose output holds the target is put
        // back for the pipeline, and the one before it is kept to start the decoder up on.
        unsigned char frames[2][kAdtsBufferSize];
        unsigned char* current = frames[0];
        unsigned char* previous = frames[1];
        std::int32_t previousLength = 0;
        bool firstFrame = true;
        std::uint64_t skippedOutput = 0;
        for (;;) {
            std::int32_t frameLength = 0;
            std::int32_t frameSamples = 0;
            if (!frameReader.TakeFrame(current, frameLength, frameSamples)) {
                return false;
            }
            std::uint64_t n = firstFrame ? 0 : static_cast<std::uint64_t>(frameSamples);
            firstFrame = false;
            const std::uint64_t decodedInFile = samplesDecodedInFile + channels * n;
            if (decodedInFile <= kPrimingSamples * channels) {
                n = 0;
            } else if (decodedInFile <= kFirstBlockEnd * channels && n != 0) {
                n = kFirstBlockSamples;
            }
            if (skippedOutput + n > targetSample) {
                frameReader.PutBackFrame();
                pendingSkip = static_cast<std::int32_t>((targetSample - skippedOutput) * channels);
                break;
            }
            samplesDecodedInFile = decodedInFile;
            skippedOutput += n;
            std::swap(current, previous);
            previousLength = frameLength;
        }
        // The decoder yields nothing for the first frame it is given: the frame before the
        // target's takes that place, so the target's frame decodes as in straight play.
        const unsigned char reserved[RBDEC_RESERVED_SIZE] = {};
        DecodedBlock warmUp{};
        decoder.decodeFrame(decoderHandle, previous, previousLength, &warmUp, reserved);
    }
    // Counted from the sample playback resumes at, not from t: the entries' playing times are
    // rounded, so the two may differ by a sample, and the piece must end, and fade, where
    // straight play does.
    samplesDelivered = (playListSampleStarts[target] + static_cast<std::int64_t>(targetSample)) *
                       static_cast<std::int64_t>(channels);
    return true;
}
