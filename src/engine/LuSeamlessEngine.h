#pragma once
// The playback engine: one loaded playlist, the piece arranged from it and the decode pipeline
// that turns the piece into blocks of float PCM. Every front end holds one and drives it
// through these calls; a started engine is driven from one thread at a time.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "AdtsFrameReader.h"
#include "Arrangement.h"
#include "DecoderLibrary.h"
#include "ScalableAudioDocument.h"
#include "StartResult.h"

// Results of ProduceBlock.
enum : int { kBlockDelivered = 0, kEndOfStream = 1, kBlockFailed = 2 };

class CLuSeamlessEngine {
  public:
    CLuSeamlessEngine() = default;
    CLuSeamlessEngine(const CLuSeamlessEngine&) = delete;
    CLuSeamlessEngine& operator=(const CLuSeamlessEngine&) = delete;
    ~CLuSeamlessEngine();

    // Binds the decoder library, loads and measures the playlist at path, arranges its default
    // duration and takes its default fade; the engine is then stopped. diagnostics, when given,
    // hears the loader.
    StartResult Load(const wchar_t* path, LoadDiagnostics* diagnostics = nullptr);
    // Load, then a preset duration and fading duration (each ignored when 0 or less), then
    // StartPlayback.
    StartResult Start(const wchar_t* path, REFERENCE_TIME presetDuration,
                      REFERENCE_TIME presetFadingDuration, LoadDiagnostics* diagnostics = nullptr);

    // While stopped: the piece for duration, kept even when it falls short; false then, and
    // while started, when nothing changes.
    bool SetDuration(REFERENCE_TIME duration);
    // While started: arranges the piece anew for duration and starts playback on it from its
    // beginning; a duration that cannot be covered leaves the piece, its duration and the
    // playback position as they were, and gives false.
    bool Rearrange(REFERENCE_TIME duration);
    void SetFadingDuration(REFERENCE_TIME duration) { fadingDuration = duration; }

    bool StartPlayback();
    bool StopPlayback();
    // Closes the decoder instance and the current file and frees the decoder library.
    void ReleaseEngine();
    // Repositions the started piece to t; false when no entry holds t or its file fails.
    bool Seek(REFERENCE_TIME t);
    // kBlockDelivered, kEndOfStream or kBlockFailed.
    int ProduceBlock(DecodedBlock& block);

    const ScalableAudioDocument& Document() const { return document; }
    const PieceMaterial& Material() const { return material; }
    const Arrangement& Arranged() const { return arrangement; }
    REFERENCE_TIME RequestedDuration() const { return arrangement.requested; }
    REFERENCE_TIME FadingDuration() const { return fadingDuration; }
    bool Started() const { return started; }
    std::uint32_t StreamChannels() const { return streamChannels; }
    std::uint32_t StreamSampleRate() const { return streamSampleRate; }

    // The sample file of the entry that plays at t in the started piece; empty when none does.
    std::wstring SampleFileAt(REFERENCE_TIME t) const;

    // Where the decode pipeline stands, for tests that check how it moves.
    struct Cursor {
        std::size_t nextEntry;  // the entry the next file opened plays
        std::int64_t samplesDelivered;
        std::uint64_t samplesDecodedInFile;
        std::int32_t pendingSkip;  // values to drop before the next delivered one
    };
    Cursor PlaybackCursor() const {
        return {entryCursor, samplesDelivered, samplesDecodedInFile, pendingSkip};
    }

  private:
    using FrameFormat = std::pair<std::uint32_t, std::int64_t>;  // sample rate, channels
    enum class FileOpening { Opened, NoSuchEntry, NoSuchSample, Unreadable, NotDecodable };

    void Arrange(REFERENCE_TIME duration);
    // StartPlayback's work on a stopped engine: started, whatever the first file does.
    FileOpening BeginPlayback();
    FileOpening OpenNextFile();
    // Moves the cursor to the next entry; the last entry is never left: when it ends early it
    // is played again.
    void AdvanceEntry();
    bool NextEntryIsSilent() const;
    void CloseCurrentFile();
    std::wstring SamplePath(SampleId id) const;
    // The entry whose frames hold frame `inPiece` of the piece; the arrangement's size when none.
    std::size_t EntryAt(std::int64_t inPiece) const;
    StartResult ExplainOpening(FileOpening opening) const;

    DecoderLibrary decoder;
    ScalableAudioDocument document;
    PieceMaterial material;
    Arrangement arrangement;
    // Sample frames that straight play has delivered at the end of every entry, so that Seek
    // finds the entry that delivers the frame it resumes at without walking the arrangement.
    // Durations are never negative, so the ends never decrease.
    std::vector<std::int64_t> entryFrameEnds;
    REFERENCE_TIME fadingDuration = 0;
    bool started = false;
    std::int64_t samplesDelivered = 0;  // 64-bit so that pieces of any length count
    std::uint64_t samplesDecodedInFile = 0;
    std::int32_t pendingSkip = 0;
    std::size_t entryCursor = 0;
    void* decoderHandle = nullptr;
    // Samples whose file, decoded from its start to its end, yielded nothing to deliver, with
    // the formats its frames decoded to: a new decoder yields the same again, so their later
    // entries are stepped over unopened while no frame of theirs would end the piece. Kept
    // until the next load.
    std::map<SampleId, std::vector<FrameFormat>> silentSamples;
    SampleId openSample = 0;
    // The open file has been decoded from its start, with no failure, and has yielded nothing to
    // deliver yet, in the formats of openFileFormats.
    bool openFileSilent = false;
    std::vector<FrameFormat> openFileFormats;
    AdtsFrameReader frameReader{};
    std::uint32_t streamChannels = 0;
    std::uint32_t streamSampleRate = 0;
};
