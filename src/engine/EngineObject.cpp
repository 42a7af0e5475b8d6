/*
 * Takes the engine from a playlist path to an opened first sample file, and turns each way this
 * can fail into a StartResult naming the step, the file and, where known, the element and reason.
 * Loading binds the decoder library, reads the document, measures its samples and arranges the
 * default length; starting then applies the caller's presets and opens the intro. The piece's
 * length can be set before playback, or changed during it by restarting from the beginning. Both
 * ways rebuild the arrangement and its running frame ends together.
 */
#include "LoadDiagnostics.h"
#include "LuSeamlessEngine.h"

namespace {

// Hears the loader's refusal for the start result, and passes every event on to the caller's
// diagnostics.
class RefusalCapture : public ForwardingDiagnostics {
  public:
    using ForwardingDiagnostics::ForwardingDiagnostics;

    // Kept before it is forwarded, because Load reads the refusal from here once LoadDocument has
    // returned false, whether or not the caller gave diagnostics.
    void Refused(const LoadRefusal& refusal) override {
        heard = refusal;
        ForwardingDiagnostics::Refused(refusal);
    }

    LoadRefusal heard;
};

// Begins as a refusal of the playlist, which the cases narrow. Sequences are held from index 0 but
// reported from 1, so a failure at index 2 reads "sequence 3"; sample ids are reported as they
// stand.
StartResult DocumentFailure(const std::wstring& path, const MeasureFailure& failure) {
    StartResult result = StartResult::Failed(StartStep::PlaylistRefused, path);
    switch (failure.kind) {
        case MeasureFailure::Kind::NoSampleFolder:
            result.reason = "its sample folder cannot be formed from its own path";
            break;
        case MeasureFailure::Kind::SampleWithoutFile:
            result.failed = StartStep::SampleFile;
            result.element = kSampleElement;
            result.reason = "sample " + std::to_string(failure.sample) + " names no file";
            break;
        case MeasureFailure::Kind::EmptySequence:
            result.element = kSequenceElement;
            result.reason = "sequence " + std::to_string(failure.sequence + 1) + " holds no id";
            break;
        case MeasureFailure::Kind::UnknownSample:
            result.element = kSequenceElement;
            result.reason = "sequence " + std::to_string(failure.sequence + 1) + " names sample " +
                            std::to_string(failure.sample) + ", which no sample defines";
            break;
        case MeasureFailure::Kind::None:
            break;
    }
    return result;
}

}  // namespace

CLuSeamlessEngine::~CLuSeamlessEngine() {
    ReleaseEngine();
}

StartResult CLuSeamlessEngine::Load(const wchar_t* path, LoadDiagnostics* diagnostics) {
    const std::wstring playlist = path != nullptr ? path : L"";
    // A playback from an earlier call closes its decoder instance and file while the decoder
    // library that made the instance is still bound.
    ReleaseEngine();
    // The zero format marks a stream whose first header has not been read, so a format from an
    // earlier playlist cannot outlast a failed opening.
    samplesDelivered = 0;
    pendingSkip = 0;
    streamChannels = 0;
    streamSampleRate = 0;

    const DecoderBinding binding = decoder.LoadDecoderLibrary();
    if (binding != DecoderBinding::Bound) {
        const char* reason = binding == DecoderBinding::Missing       ? "is missing"
                             : binding == DecoderBinding::NotLoadable ? "cannot be loaded"
                                                                      : "lacks an entry point";
        return StartResult::Failed(StartStep::DecoderLibrary, decoder.libraryPath, {}, reason);
    }
    RefusalCapture loader(diagnostics);
    if (!document.LoadDocument(path, &loader)) {
        const LoadRefusal& refusal = loader.heard;
        StartResult result = StartResult::Failed(
            refusal.unreadable ? StartStep::PlaylistUnreadable : StartStep::PlaylistRefused,
            playlist, refusal.element, refusal.reason);
        result.row = refusal.row;
        result.column = refusal.column;
        return result;
    }
    // Must come before any length is set, since arranging draws on the playing times measured
    // here.
    const MeasureFailure measured = MeasurePieceMaterial(document, material);
    if (measured.kind != MeasureFailure::Kind::None) {
        return DocumentFailure(playlist, measured);
    }
    REFERENCE_TIME duration = 0;
    // A duration that has no value in 100 ns units cannot be arranged.
    if (!SecondsToReferenceTime(document.GetDefaultDuration(), duration)) {
        return StartResult::Failed(StartStep::PlaylistRefused, playlist, kDefaultDurationEntry,
                                   "is not a usable time");
    }
    // ReleaseEngine has cleared started, so a false result can only mean that the arrangement does
    // not cover the length.
    if (!SetDuration(duration)) {
        StartResult result =
            StartResult::Failed(StartStep::LengthNotCovered, playlist, kDefaultDurationEntry);
        result.length = duration;
        return result;
    }
    if (!SecondsToReferenceTime(document.GetDefaultFadingDuration(), fadingDuration)) {
        return StartResult::Failed(StartStep::PlaylistRefused, playlist,
                                   kDefaultFadingDurationEntry, "is not a usable time");
    }
    return {};
}

// A preset of zero or less keeps the playlist's own value. The playlist's default length must
// still be covered when a preset replaces it, because Load arranges it first.
StartResult CLuSeamlessEngine::Start(const wchar_t* path, REFERENCE_TIME presetDuration,
                                     REFERENCE_TIME presetFadingDuration,
                                     LoadDiagnostics* diagnostics) {
    StartResult loaded = Load(path, diagnostics);
    if (loaded.failed != StartStep::None) {
        return loaded;
    }
    if (presetDuration > 0 && !SetDuration(presetDuration)) {
        StartResult result =
            StartResult::Failed(StartStep::LengthNotCovered, path != nullptr ? path : L"");
        result.length = presetDuration;
        return result;
    }
    if (presetFadingDuration > 0) {
        fadingDuration = presetFadingDuration;
    }
    // Called directly rather than through StartPlayback, whose bool would lose the reason for a
    // failed opening.
    const FileOpening opening = BeginPlayback();
    if (opening != FileOpening::Opened) {
        return ExplainOpening(opening);
    }
    // A first header with channel configuration 0 leaves streamChannels at 0, so the file can open
    // and still give no format to announce.
    if (streamChannels == 0 || streamSampleRate == 0) {
        return StartResult::Failed(StartStep::NoStreamFormat, SamplePath(material.intro));
    }
    return {};
}

// Looks at entry 0 and not at entryCursor, which OpenNextFile has already moved on by the time an
// opening fails. NoSuchSample also covers a sample whose file name is empty.
StartResult CLuSeamlessEngine::ExplainOpening(FileOpening opening) const {
    const SampleId first = arrangement.entries.empty() ? 0 : arrangement.entries[0].sampleId;
    StartResult result = StartResult::Failed(StartStep::SampleFile, SamplePath(first));
    switch (opening) {
        case FileOpening::NoSuchEntry:
        case FileOpening::NoSuchSample:
            result.element = kIntroElement;
            result.reason = "names no sample";
            break;
        case FileOpening::Unreadable:
            result.reason = "cannot be opened";
            break;
        case FileOpening::NotDecodable:
            result.reason = "is not taken by the decoder";
            break;
        case FileOpening::Opened:
            break;
    }
    return result;
}

// Refused during playback, where Rearrange applies. The new arrangement replaces the old one even
// when the result is false.
bool CLuSeamlessEngine::SetDuration(REFERENCE_TIME duration) {
    if (started) {
        return false;
    }
    Arrange(duration);
    return arrangement.covered;
}

bool CLuSeamlessEngine::Rearrange(REFERENCE_TIME duration) {
    if (!started) {
        return false;
    }
    // Both are set aside because Arrange overwrites them; moving spares a copy of what may be
    // millions of entries.
    Arrangement previous = std::move(arrangement);
    std::vector<std::int64_t> previousEnds = std::move(entryFrameEnds);
    Arrange(duration);
    if (!arrangement.covered) {
        // Playback goes on in the piece it had, from where it stood.
        arrangement = std::move(previous);
        entryFrameEnds = std::move(previousEnds);
        return false;
    }
    // StartPlayback refuses while started is set, so the stop has to come first. Playback then
    // begins again at the intro with nothing delivered.
    StopPlayback();
    return StartPlayback();
}

// entryFrameEnds runs parallel to the entries, each value being the frames up to the end of that
// entry: samples of 1000, 2000 and 500 frames give 1000, 3000 and 3500. The sum saturates instead
// of overflowing.
void CLuSeamlessEngine::Arrange(REFERENCE_TIME duration) {
    arrangement = ArrangePiece(material, duration);
    entryFrameEnds.clear();
    entryFrameEnds.reserve(arrangement.entries.size());
    std::int64_t frames = 0;
    for (const ArrangedEntry& entry : arrangement.entries) {
        frames = SaturatingAdd(frames, material.SampleFrames(entry.sampleId));
        entryFrameEnds.push_back(frames);
    }
}

// Empty when the table has no such id.
std::wstring CLuSeamlessEngine::SamplePath(SampleId id) const {
    auto entry = document.SampleTable.find(id);
    if (entry == document.SampleTable.end()) {
        return {};
    }
    return document.GetSampleFolder() + platform::AnsiToWide(entry->second);
}
