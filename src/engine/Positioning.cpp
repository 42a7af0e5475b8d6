#include <algorithm>
#include <utility>

#include "LuSeamlessEngine.h"
#include "StartUpSamples.h"

namespace {

// More samples than a header can state: its 11-bit count field at its largest.
constexpr std::uint64_t kMostFrameSamples = kAdtsUnstamped;

}  // namespace

std::size_t CLuSeamlessEngine::EntryAt(std::int64_t inPiece) const {
    // An entry that ends exactly at the frame gives way to the next.
    const auto entryEnd = std::upper_bound(entryFrameEnds.begin(), entryFrameEnds.end(), inPiece);
    return static_cast<std::size_t>(entryEnd - entryFrameEnds.begin());
}

std::wstring CLuSeamlessEngine::SampleFileAt(REFERENCE_TIME t) const {
    if (!started || streamSampleRate == 0 || t < 0) {
        return {};
    }
    const std::size_t entry = EntryAt(FramesBefore(t, streamSampleRate));
    return entry < arrangement.entries.size() ? SamplePath(arrangement.entries[entry].sampleId)
                                              : std::wstring();
}

bool CLuSeamlessEngine::Seek(REFERENCE_TIME t) {
    // A time before the piece, like one after it, lies in no entry.
    if (!started || streamSampleRate == 0 || streamChannels == 0 || t < 0) {
        return false;
    }
    // The sample, per channel, that straight play has reached at t, found among the samples the
    // entries deliver rather than by their playing times: those are rounded to whole units, and
    // measured at one rate whatever the stream's; past the last entry's samples no entry holds
    // it.
    const std::int64_t inPiece = FramesBefore(t, streamSampleRate);
    const std::size_t target = EntryAt(inPiece);
    if (target == entryFrameEnds.size()) {
        return false;
    }
    entryCursor = target;
    if (OpenNextFile() != FileOpening::Opened) {
        return false;
    }
    // Frames are stepped over, not decoded: whether the file yields is not learnt here.
    openFileSilent = false;

    const std::uint64_t channels = streamChannels;
    const std::uint64_t targetSample =
        static_cast<std::uint64_t>(inPiece - (target == 0 ? 0 : entryFrameEnds[target - 1]));
    pendingSkip = 0;
    if (targetSample != 0) {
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
            // Only a frame whose successor may hold the target can be the one kept; the frames
            // before are stepped over without a copy.
            const bool mayBeKept = skippedOutput + 2 * kMostFrameSamples > targetSample;
            if (!(mayBeKept ? frameReader.TakeFrame(current, frameLength, frameSamples)
                            : frameReader.SkipFrame(frameLength, frameSamples))) {
                return false;
            }
            std::uint64_t n = firstFrame ? 0 : static_cast<std::uint64_t>(frameSamples);
            firstFrame = false;
            const std::uint64_t decodedInFile = samplesDecodedInFile + channels * n;
            if (n != 0) {
                n = static_cast<std::uint64_t>(
                    startup::DeliveredPartOfBlock(decodedInFile, channels, frameSamples).count);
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
        // target's takes that place, so the target's frame decodes as in straight play. When
        // that frame fails to decode, the target's would take its place and every value after
        // it would come a frame late: the seek fails instead.
        const unsigned char reserved[RBDEC_RESERVED_SIZE] = {};
        DecodedBlock warmUp{};
        if (decoder.decodeFrame(decoderHandle, previous, previousLength, &warmUp, reserved) != 0) {
            return false;
        }
    }
    // Whole sample frames, so that the piece still ends on a frame boundary.
    samplesDelivered = inPiece * static_cast<std::int64_t>(channels);
    return true;
}
