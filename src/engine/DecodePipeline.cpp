#include <cmath>
#include <cstring>

#include "LuSeamlessEngine.h"

namespace {

// Per channel: output of a file's decoder up to this total is start-up and priming.
constexpr std::int64_t kPrimingSamples = 1600;
// Per channel: the block that brings the total above the priming, but not above this, is the
// file's first delivered one; it delivers only its last kFirstBlockSamples.
constexpr std::int64_t kFirstBlockEnd = 2048;
constexpr std::int64_t kFirstBlockStart = 576;
constexpr std::int64_t kFirstBlockSamples = 448;
// Files one block may open before it gives up.
constexpr int kMaxFilesOpenedPerBlock = 1024;

constexpr std::uint32_t kSampleRates[16] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                            16000, 12000, 11025, 8000,  7350,  0,     0,     0};

}  // namespace

std::int64_t CLuSeamlessEngine::ValuesIn(REFERENCE_TIME duration, std::uint32_t rate,
                                         std::int64_t channels) {
    double perChannel = std::floor(static_cast<double>(duration) / 10000000.0 * rate);
    return static_cast<std::int64_t>(perChannel) * channels;
}

void CLuSeamlessEngine::CloseCurrentFile() {
    if (decoderHandle != nullptr) {
        decoder.close(decoderHandle);
        decoderHandle = nullptr;
    }
    frameReader.Close();
}

bool CLuSeamlessEngine::StartPlayback() {
    if (started) {
        return false;
    }
    started = true;
    samplesDelivered = 0;
    // What a Seek left to drop belonged to the playback it positioned.
    pendingSkip = 0;
    playListCursor = 0;
    if (!OpenNextFile()) {
        return false;
    }
    // The first header of the first file sets the stream's format.
    const unsigned char* header = frameReader.readBuffer;
    streamChannels = static_cast<std::uint32_t>(((header[2] & 1) << 2) | (header[3] >> 6));
    streamSampleRate = kSampleRates[(header[2] >> 2) & 15];
    return true;
}

bool CLuSeamlessEngine::StopPlayback() {
    if (!started) {
        return false;
    }
    started = false;
    CloseCurrentFile();
    return true;
}

void CLuSeamlessEngine::ReleaseEngine() {
    // A start that failed after opening leaves a file open as well.
    started = false;
    CloseCurrentFile();
    decoder.FreeDecoderLibrary();
    document.SampleFolder.clear();
}

bool CLuSeamlessEngine::OpenNextFile() {
    const unsigned char reserved[RBDEC_RESERVED_SIZE] = {};
    CloseCurrentFile();
    if (playListCursor >= PlayList.size()) {
        return false;
    }
    SampleId id = PlayList[playListCursor];
    // The last entry is never left: when it ends early it is played again.
    if (playListCursor + 1 < PlayList.size()) {
        ++playListCursor;
    }
    auto entry = document.SampleTable.find(id);
    if (entry == document.SampleTable.end() || entry->second.empty()) {
        return false;
    }
    std::wstring path = document.GetSampleFolder() + platform::AnsiToWide(entry->second);
    samplesDecodedInFile = 0;
    if (!frameReader.OpenFile(path)) {
        return false;
    }
    if (decoder.openAdts(&decoderHandle, frameReader.readBuffer, frameReader.bytesBuffered,
                         reserved) != 0) {
        decoderHandle = nullptr;
        return false;
    }
    return true;
}

int CLuSeamlessEngine::ProduceBlock(DecodedBlock& block) {
    const unsigned char reserved[RBDEC_RESERVED_SIZE] = {};
    if (decoderHandle == nullptr || !started) {
        return kBlockFailed;
    }
    unsigned char frame[kAdtsBufferSize];
    DecodedBlock decoded{};
    std::int64_t ch = 0;
    std::uint32_t rate = 0;
    std::int64_t remaining = 0;
    std::int64_t fadeLength = 0;
    std::int64_t start = 0;
    std::int64_t count = 0;
    // A last entry that plays through twice in one call without delivering anything never will.
    int lastEntryOpenings = 0;
    // Every file of three frames or more delivers something; files that measure longer than
    // they play, one after another, would otherwise keep the call, and the seeking lock, busy
    // for as many as the play list holds.
    int filesOpened = 0;
    for (;;) {
        std::memset(frame, 0, sizeof(frame));
        decoded = DecodedBlock{};
        std::int32_t frameLength = 0;
        std::int32_t frameSamples = 0;
        start = 0;
        if (!frameReader.TakeFrame(frame, frameLength, frameSamples)) {
            // A piece that ends with the last frame of a file has ended, whether or not the
            // next entry can be opened.
            if (streamSampleRate != 0 &&
                ValuesIn(requestedDuration, streamSampleRate, streamChannels) <= samplesDelivered) {
                return kEndOfStream;
            }
            if ((playListCursor + 1 >= PlayList.size() && ++lastEntryOpenings > 1) ||
                ++filesOpened > kMaxFilesOpenedPerBlock) {
                return kBlockFailed;
            }
            if (!OpenNextFile()) {
                return kBlockFailed;
            }
            continue;
        }
        if (decoder.decodeFrame(decoderHandle, frame, frameLength, &decoded, reserved) != 0) {
            return kBlockFailed;
        }
        ch = decoded.channels;
        rate = decoded.sampleRate;
        remaining = ValuesIn(requestedDuration, rate, ch) - samplesDelivered;
        fadeLength = ValuesIn(fadingDuration, rate, ch);
        if (remaining <= 0) {
            return kEndOfStream;
        }
        samplesDecodedInFile += static_cast<std::uint64_t>(decoded.sampleCount);
        if (decoded.sampleCount == 0) {
            continue;
        }
        const std::uint64_t decodedInFile = samplesDecodedInFile;
        if (decodedInFile <= static_cast<std::uint64_t>(ch * kPrimingSamples)) {
            continue;
        }
        if (decodedInFile <= static_cast<std::uint64_t>(ch * kFirstBlockEnd)) {
            start = ch * kFirstBlockStart;
            count = ch * kFirstBlockSamples;
        } else {
            count = ch * frameSamples;
        }
        if (count == 0) {
            continue;
        }
        if (count <= pendingSkip) {
            pendingSkip -= static_cast<std::int32_t>(count);
            continue;
        }
        start += pendingSkip;
        count -= pendingSkip;
        pendingSkip = 0;
        break;
    }

    if (start < 0 || count < 0 || start >= decoded.sampleCount ||
        start + count > decoded.sampleCount) {
        return kBlockFailed;
    }
    samplesDelivered += count;
    // The fade starts on its own first value, which may lie inside the block.
    const std::int64_t unfaded = remaining > fadeLength ? remaining - fadeLength : 0;
    if (unfaded < count) {
        ApplyFadeOut(decoded.samples + start + unfaded, count - unfaded, remaining - unfaded,
                     fadeLength, ch);
    }
    if (remaining < count) {
        count = remaining;
    }
    if (streamChannels == 0 || streamSampleRate == 0) {
        streamChannels = static_cast<std::uint32_t>(ch);
        streamSampleRate = rate;
    } else if (streamChannels != ch || streamSampleRate != rate) {
        return kBlockFailed;
    }
    block.samples = decoded.samples + start;
    block.sampleCount = static_cast<std::int32_t>(count);
    block.channels = static_cast<std::uint32_t>(ch);
    block.sampleRate = rate;
    return kBlockDelivered;
}

void CLuSeamlessEngine::ApplyFadeOut(float* samples, std::int64_t count, std::int64_t remaining,
                                     std::int64_t fadeLength, std::int64_t channels) {
    if (samples == nullptr || fadeLength == 0 || channels <= 0) {
        return;
    }
    const double fadeFrames = static_cast<double>(fadeLength / channels);
    for (std::int64_t i = 0; i < count; i += channels) {
        // The gain is fixed per sample frame: whole frames left over frames in the fade.
        float gain =
            fadeFrames == 0.0
                ? 0.0f
                : static_cast<float>(static_cast<double>((remaining - i) / channels) / fadeFrames);
        for (std::int64_t c = 0; c < channels && i + c < count; ++c) {
            samples[i + c] *= gain;
        }
    }
}
