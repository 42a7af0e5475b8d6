#pragma once
// Wine's filter graph manager playing a playlist: our filter, then the sample grabber, whose
// callback collects every sample, then the null renderer, connected by the graph and run
// without a clock, as fast as the samples come.

#include <qedit.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "FilterModule.h"
#include "Watchdog.h"

// Implemented by Wine's qedit; the platform's qedit.h does not declare them.
extern "C" const CLSID CLSID_SampleGrabber;
extern "C" const CLSID CLSID_NullRenderer;

// The first pin of filter that goes in direction, or null.
ComPtr<IPin> FirstPin(IBaseFilter* filter, PIN_DIRECTION direction);

struct CollectedSample {
    REFERENCE_TIME start = -1;
    REFERENCE_TIME stop = -1;
    bool discontinuity = false;
    std::size_t offset = 0;  // of its first value in the collected PCM
    std::size_t values = 0;
};

class SampleCollector : public ISampleGrabberCB {
  public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    // Owned by the graph's test, which outlives the graph.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP SampleCB(double time, IMediaSample* sample) override;
    STDMETHODIMP BufferCB(double, BYTE*, long) override { return E_NOTIMPL; }

    // What arrived so far, and forgets it.
    void Take(std::vector<CollectedSample>& samples, std::vector<std::int16_t>& pcm);

  private:
    std::mutex lock;
    std::vector<CollectedSample> samples;
    std::vector<std::int16_t> pcm;
};

class PlaybackGraph {
  public:
    // The filter on the document at path; a preset duration of 0 keeps the document's. With a
    // shared graph manager the filters join that one instead of a new one, and leave it again
    // at the end.
    PlaybackGraph(const FilterModule& module, const std::wstring& path,
                  REFERENCE_TIME presetDuration = 0, IGraphBuilder* sharedGraph = nullptr);
    ~PlaybackGraph();
    PlaybackGraph(const PlaybackGraph&) = delete;
    PlaybackGraph& operator=(const PlaybackGraph&) = delete;

    // Our pin to the grabber and the grabber to the renderer, each by the graph; and apart.
    HRESULT Connect();
    HRESULT Disconnect();
    // Runs until the renderer reports the end; false when it does not within the timeout.
    bool RunToCompletion(DWORD timeoutMilliseconds = 20000);
    // Pauses and waits until the pause is complete.
    HRESULT PauseAndWait();
    HRESULT Stop() { return control->Stop(); }

    void Take(std::vector<CollectedSample>& samples, std::vector<std::int16_t>& pcm) {
        collector.Take(samples, pcm);
    }

    SampleCollector collector;
    ComPtr<IGraphBuilder> graph;
    ComPtr<IMediaControl> control;
    ComPtr<IMediaEvent> events;
    ComPtr<IMediaSeeking> graphSeeking;
    ComPtr<IBaseFilter> source;
    ComPtr<ILuSeamless> luseamless;
    ComPtr<IFileSourceFilter> fileSource;
    ComPtr<IPin> output;
    ComPtr<IMediaSeeking> pinSeeking;
    ComPtr<IBaseFilter> grabber;
    ComPtr<IBaseFilter> renderer;
    HRESULT loaded = E_FAIL;

  private:
    bool shared = false;
};

// Waits for a fresh event of `code` on the graph's queue (an EC_COMPLETE of an earlier run may
// still be flagged for WaitForCompletion); false when none comes within the timeout.
bool WaitForEvent(IMediaEvent* events, long code, DWORD timeoutMilliseconds);
