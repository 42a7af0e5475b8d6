#pragma once
// The playback engine: one loaded playlist, its measured tables, the arranged piece and the
// decode pipeline that turns it into blocks of float PCM. The filter's output pin derives from
// it; the command-line tool and the tests use it directly.

#include <cstdint>
#include <map>
#include <vector>

#include "AdtsFrameReader.h"
#include "DecoderLibrary.h"
#include "ScalableAudioDocument.h"

constexpr REFERENCE_TIME kUnitsPerSecond = 10000000;

// Longest play list an arrangement may build; longer ones are refused.
constexpr std::size_t kMaxPlayListEntries = 16777216;

// Results of ProduceBlock.
enum : int { kBlockDelivered = 0, kEndOfStream = 1, kBlockFailed = 2 };

class CLuSeamlessEngine {
  public:
    CLuSeamlessEngine() = default;
    CLuSeamlessEngine(const CLuSeamlessEngine&) = delete;
    CLuSeamlessEngine& operator=(const CLuSeamlessEngine&) = delete;
    virtual ~CLuSeamlessEngine();

    // Binds the decoder, loads and measures the document and arranges its default duration.
    // Throws std::runtime_error("Error") on any failure.
    void InitEngine(const wchar_t* path);
    // The steps that make a loaded, playing piece: InitEngine, then a preset duration and
    // fading duration (each ignored when 0 or less), then StartPlayback. False on any failure.
    bool InitAndStart(const wchar_t* path, REFERENCE_TIME presetDuration,
                      REFERENCE_TIME presetFadingDuration);
    bool SetDuration(REFERENCE_TIME duration);
    bool SetDurationSeconds(double seconds);
    bool MeasureSamples();
    bool ComputeSequenceDurations();

    // Refused while started.
    bool Arrange(REFERENCE_TIME duration);
    // While started: arranges the piece anew for duration and starts playback on it from its
    // beginning; a duration that cannot be covered leaves the piece, its duration and the
    // playback position as they were, and gives false.
    bool Rearrange(REFERENCE_TIME duration);
    bool CoversRequestedDuration() const;
    // The sum of the playing times of all PlayList entries, intro and outro included.
    REFERENCE_TIME ArrangedDuration() const;

    bool Seek(REFERENCE_TIME t);

    bool StartPlayback();
    bool StopPlayback();
    void ReleaseEngine();
    bool OpenNextFile();
    // kBlockDelivered, kEndOfStream or kBlockFailed.
    int ProduceBlock(DecodedBlock& block);
    static void ApplyFadeOut(float* samples, std::int64_t count, std::int64_t remaining,
                             std::int64_t fadeLength, std::int64_t channels);

    // Playing time of a sample; 0 for an id the table does not hold.
    REFERENCE_TIME SampleDuration(SampleId id) const;
    // Sample frames a sample delivers, from its playing time; 0 for an id the table does not hold.
    std::int64_t SampleFrames(SampleId id) const;

    const ScalableAudioDocument& Document() const { return document; }
    const std::map<SampleId, REFERENCE_TIME>& GetSampleDurationTable() const {
        return SampleDurationTable;
    }
    const std::vector<REFERENCE_TIME>& GetSequenceDurations() const { return SequenceDurations; }
    const std::vector<SampleId>& GetPlayList() const { return PlayList; }
    REFERENCE_TIME RequestedDuration() const { return requestedDuration; }
    REFERENCE_TIME FadingDuration() const { return fadingDuration; }
    void SetFadingDuration(REFERENCE_TIME duration) { fadingDuration = duration; }
    bool Started() const { return started; }
    std::uint32_t StreamChannels() const { return streamChannels; }
    std::uint32_t StreamSampleRate() const { return streamSampleRate; }

  protected:
    std::map<SampleId, REFERENCE_TIME> SampleDurationTable;
    std::vector<REFERENCE_TIME> SequenceDurations;
    std::vector<SampleId> PlayList;
    // Samples per channel that straight play has delivered at the end of every PlayList entry,
    // so that Seek finds the entry that delivers the sample it resumes at without walking the
    // list. Durations are never negative, so the ends never decrease.
    std::vector<std::int64_t> playListSampleEnds;
    REFERENCE_TIME requestedDuration = 0;
    REFERENCE_TIME fadingDuration = 0;
    bool started = false;
    std::int64_t samplesDelivered = 0;  // 64-bit so that pieces of any length count
    std::uint64_t samplesDecodedInFile = 0;
    std::int32_t pendingSkip = 0;
    std::size_t playListCursor = 0;
    void* decoderHandle = nullptr;
    AdtsFrameReader frameReader{};
    std::uint32_t streamChannels = 0;
    std::uint32_t streamSampleRate = 0;
    DecoderLibrary decoder;
    ScalableAudioDocument document;

  private:
    // The play list for duration, even one that falls short; false when it does.
    bool ArrangePlayList(REFERENCE_TIME duration);
    void CloseCurrentFile();
    // Values of the piece up to duration, at the given rate and channel count.
    static std::int64_t ValuesIn(REFERENCE_TIME duration, std::uint32_t rate,
                                 std::int64_t channels);
};
