#include <algorithm>
#include <cmath>
#include <cstring>

#include "AdtsHeader.h"
#include "FadeOut.h"
#include "LuSeamlessEngine.h"
#include "StartUpSamples.h"

namespace {

// Files one block may open before it gives up.
constexpr int kMaxFilesOpenedPerBlock = 1024;

// Values of all channels in the first `duration` of the piece.
std::int64_t ValuesIn(REFERENCE_TIME duration, std::uint32_t rate, std::int64_t channels) {
    return FramesBefore(duration, rate) * channels;
}

}  // namespace

void CLuSeamlessEngine::CloseCurrentFile() {
    if (decoderHandle != nullptr) {
        decoder.close(decoderHandle);
        decoderHandle = nullptr;
    }
    frameReader.Close();
}

bool CLuSeamlessEngine::StartPlayback() {
    return !started && BeginPlayback() == FileOpening::Opened;
}

CLuSeamlessEngine::FileOpening CLuSeamlessEngine::BeginPlayback() {
    started = true;
    samplesDelivered = 0;
    // What a Seek left to drop belonged to the playback it positioned.
    pendingSkip = 0;
    entryCursor = 0;
    const FileOpening opening = OpenNextFile();
    if (opening != FileOpening::Opened) {
        return opening;
    }
    // The first header of the first file sets the stream's format.
    AdtsHeader header;
    ParseAdtsHeader(frameReader.readBuffer, frameReader.bytesBuffered, header);
    streamChannels = header.channelConfiguration;
    streamSampleRate = header.sampleRate;
    return opening;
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
    silentSamples.clear();
}

void CLuSeamlessEngine::AdvanceEntry() {
    if (entryCursor + 1 < arrangement.entries.size()) {
        ++entryCursor;
    }
}

bool CLuSeamlessEngine::NextEntryIsSilent() const {
    const std::vector<ArrangedEntry>& entries = arrangement.entries;
    if (entryCursor >= entries.size()) {
        return false;
    }
    const auto silent = silentSamples.find(entries[entryCursor].sampleId);
    return silent != silentSamples.end() &&
           std::all_of(silent->second.begin(), silent->second.end(), [this](FrameFormat format) {
               return ValuesIn(arrangement.requested, format.first, format.second) >
                      samplesDelivered;
           });
}

CLuSeamlessEngine::FileOpening CLuSeamlessEngine::OpenNextFile() {
    const unsigned char reserved[RBDEC_RESERVED_SIZE] = {};
    CloseCurrentFile();
    const std::vector<ArrangedEntry>& entries = arrangement.entries;
    if (entryCursor >= entries.size()) {
        return FileOpening::NoSuchEntry;
    }
    SampleId id = entries[entryCursor].sampleId;
    AdvanceEntry();
    auto entry = document.SampleTable.find(id);
    if (entry == document.SampleTable.end() || entry->second.empty()) {
        return FileOpening::NoSuchSample;
    }
    std::wstring path = document.GetSampleFolder() + platform::AnsiToWide(entry->second);
    samplesDecodedInFile = 0;
    if (!frameReader.OpenFile(path)) {
        return FileOpening::Unreadable;
    }
    if (decoder.openAdts(&decoderHandle, frameReader.readBuffer, frameReader.bytesBuffered,
                         reserved) != 0) {
        decoderHandle = nullptr;
        return FileOpening::NotDecodable;
    }
    openSample = id;
    openFileSilent = true;
    openFileFormats.clear();
    return FileOpening::Opened;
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
    // for as many as the arrangement holds. Entries stepped over count as files opened.
    int filesOpened = 0;
    for (;;) {
        std::memset(frame, 0, sizeof(frame));
        decoded = DecodedBlock{};
        std::int32_t frameLength = 0;
        std::int32_t frameSamples = 0;
        start = 0;
        if (!frameReader.TakeFrame(frame, frameLength, frameSamples)) {
            // A file cut short by a failed read may play in full the next time.
            if (openFileSilent && frameReader.ReadToEnd()) {
                silentSamples[openSample] = openFileFormats;
            }
            // A piece that ends with the last frame of a file has ended, whether or not the
            // next entry can be opened.
            if (streamSampleRate != 0 && ValuesIn(arrangement.requested, streamSampleRate,
                                                  streamChannels) <= samplesDelivered) {
                return kEndOfStream;
            }
            if ((entryCursor + 1 >= arrangement.entries.size() && ++lastEntryOpenings > 1) ||
                ++filesOpened > kMaxFilesOpenedPerBlock) {
                return kBlockFailed;
            }
            // Stepped over with the ended file left open, as an opened one would end.
            if (NextEntryIsSilent()) {
                AdvanceEntry();
                continue;
            }
            if (OpenNextFile() != FileOpening::Opened) {
                return kBlockFailed;
            }
            continue;
        }
        if (decoder.decodeFrame(decoderHandle, frame, frameLength, &decoded, reserved) != 0) {
            // A later call would go on decoding the file from a frame that did not decode.
            openFileSilent = false;
            return kBlockFailed;
        }
        ch = decoded.channels;
        rate = decoded.sampleRate;
        const FrameFormat format{rate, ch};
        if (openFileSilent && std::find(openFileFormats.begin(), openFileFormats.end(), format) ==
                                  openFileFormats.end()) {
            openFileFormats.push_back(format);
        }
        remaining = ValuesIn(arrangement.requested, rate, ch) - samplesDelivered;
        fadeLength = ValuesIn(fadingDuration, rate, ch);
        if (remaining <= 0) {
            // Its frame was taken without being counted.
            openFileSilent = false;
            return kEndOfStream;
        }
        samplesDecodedInFile += static_cast<std::uint64_t>(decoded.sampleCount);
        if (decoded.sampleCount == 0) {
            continue;
        }
        const startup::DeliveredPart part = startup::DeliveredPartOfBlock(
            samplesDecodedInFile, static_cast<std::uint64_t>(ch), frameSamples);
        start = ch * part.start;
        count = ch * part.count;
        if (count == 0) {
            continue;
        }
        openFileSilent = false;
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
