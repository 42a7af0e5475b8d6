#pragma once
// The filter's output pin "Output" with its IMediaSeeking, on the playback engine it holds.
// Its streaming thread turns every block of the engine into one time-stamped sample of 16-bit
// PCM.

#include <cstdint>

#include "LuSeamlessEngine.h"
#include "MediaType.h"
#include "Source.h"
#include "SourceSeeking.h"
#include "SourceStream.h"

class CLuSeamlessStream : public CSourceStream, public CSourceSeeking {
  public:
    // Loads the document at path and starts the engine on it; a failure is stored in *result
    // and leaves an object that the filter destroys. path need not outlive the constructor.
    // Presets of 0 or less leave the document's defaults.
    CLuSeamlessStream(const wchar_t* path, CSource* filter, HRESULT* result,
                      REFERENCE_TIME presetDuration, REFERENCE_TIME presetFadingDuration);
    ~CLuSeamlessStream() override;

    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // Arranges the piece anew for duration, unless the pin is connected, and goes on from the
    // current stream position, which must lie before the new duration unless it is 0. A
    // negative duration (E_INVALIDARG), one that cannot be covered or one the stream position
    // does not fit into (E_FAIL) changes nothing.
    HRESULT ChangeDuration(REFERENCE_TIME duration);
    // The fade-out's length, unless the pin is connected.
    HRESULT ChangeFadingDuration(REFERENCE_TIME duration);

    // Read-only after the load, so read without a lock.
    const ScalableAudioDocument& Document() const { return engine.Document(); }

  protected:
    HRESULT FillBuffer(IMediaSample* sample) override;
    HRESULT OnThreadStartPlay() override;
    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* proposed) override;

    HRESULT ChangeStart(REFERENCE_TIME start, REFERENCE_TIME stop) override;
    HRESULT ChangeStop(REFERENCE_TIME stop) override;
    HRESULT ChangeRate(double rate) override;

  private:
    // Flushes downstream and stops the streaming thread's buffer loop; false when there is no
    // thread.
    bool HaltStreaming();
    // Ends the flush and lets the halted thread start its buffer loop again; the thread's
    // answer.
    HRESULT ResumeStreaming();
    // Both, where the stream stands; S_OK when there is no thread.
    HRESULT RestartStreaming();

    // Where the stream stands: the start position and the time of the frames since.
    REFERENCE_TIME StreamPosition() const;

    CLuSeamlessEngine engine;
    std::uint32_t formatChannels = 0;
    std::uint32_t formatSampleRate = 0;
    bool discontinuityPending = false;
    std::int64_t framesSinceStart = 0;
    // Held for every block produced, every repositioning and the seeking state, so that the
    // streaming thread and a repositioning never overlap. Taken after the filter's state lock,
    // never before it, and never held while the streaming thread is told to stop or run.
    CCritSec seekingLock{"CLuSeamlessStream.seekingLock"};
};
