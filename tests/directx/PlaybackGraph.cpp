/*
 * Builds a DirectShow graph of source, grabber and null renderer, and gathers the PCM that passes
 * through it. The constructor creates the filters and loads the file, Connect joins the pins, and
 * a run or pause then pushes samples into the collector's callback. Take drains them under the
 * same lock the callback holds, so it may be called while streaming. Failed construction steps
 * leave members null, which Connect reports as E_UNEXPECTED.
 */
#include "PlaybackGraph.h"

ComPtr<IPin> FirstPin(IBaseFilter* filter, PIN_DIRECTION direction) {
    ComPtr<IEnumPins> pins;
    if (FAILED(filter->EnumPins(&pins))) {
        return nullptr;
    }
    for (;;) {
        ComPtr<IPin> pin;
        // Next ends with S_FALSE, a success code, so a SUCCEEDED test here would never leave the
        // loop.
        if (pins->Next(1, pin.GetAddressOf(), nullptr) != S_OK) {
            return nullptr;
        }
        PIN_DIRECTION found = PINDIR_INPUT;
        if (SUCCEEDED(pin->QueryDirection(&found)) && found == direction) {
            return pin;
        }
    }
}

STDMETHODIMP SampleCollector::QueryInterface(REFIID iid, void** object) {
    // No reference is added because AddRef and Release are constant: the collector's lifetime does
    // not depend on counting.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ISampleGrabberCB)) {
        *object = static_cast<ISampleGrabberCB*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP SampleCollector::SampleCB(double, IMediaSample* sample) {
    CollectedSample collected;
    // Success codes other than S_OK mean that the stop time is missing, so such a sample counts as
    // untimed and both fields become -1.
    if (sample->GetTime(&collected.start, &collected.stop) != S_OK) {
        collected.start = collected.stop = -1;
    }
    // S_FALSE means no discontinuity, hence the exact comparison.
    collected.discontinuity = sample->IsDiscontinuity() == S_OK;
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    const auto* values = reinterpret_cast<const std::int16_t*>(data);
    // Bytes to 16-bit values, counted across all channels: 4096 bytes give 2048 values.
    collected.values = static_cast<std::size_t>(sample->GetActualDataLength()) / 2;
    std::lock_guard<std::mutex> guard(lock);
    // Must be read before the insert: after a first sample of 2048 values, the second gets offset
    // 2048.
    collected.offset = pcm.size();
    pcm.insert(pcm.end(), values, values + collected.values);
    samples.push_back(collected);
    return S_OK;
}

void SampleCollector::Take(std::vector<CollectedSample>& taken, std::vector<std::int16_t>& data) {
    std::lock_guard<std::mutex> guard(lock);
    taken = std::move(samples);
    data = std::move(pcm);
    // A moved-from vector has no guaranteed content, so clearing makes the next collection start
    // at offset 0.
    samples.clear();
    pcm.clear();
}

PlaybackGraph::PlaybackGraph(const FilterModule& module, const std::wstring& path,
                             REFERENCE_TIME presetDuration, IGraphBuilder* sharedGraph)
    : graph(sharedGraph), shared(sharedGraph != nullptr) {
    if (graph == nullptr) {
        CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                         reinterpret_cast<void**>(graph.GetAddressOf()));
    }
    if (graph == nullptr) {
        return;
    }
    graph.As(&control);
    graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(events.GetAddressOf()));
    graph.As(&graphSeeking);
    // No clock: the renderer takes every sample at once.
    ComPtr<IMediaFilter> timing;
    if (SUCCEEDED(graph.As(&timing))) {
        timing->SetSyncSource(nullptr);
    }

    source = module.Create<IBaseFilter>();
    if (source == nullptr) {
        return;
    }
    source.As(&luseamless);
    source.As(&fileSource);
    if (presetDuration != 0) {
        luseamless->SetRequestedDuration(presetDuration);
    }
    graph->AddFilter(source.Get(), L"LuSeamless");
    // A failed load does not end construction; the result stays in loaded for the caller to check.
    loaded = fileSource->Load(path.c_str(), nullptr);
    output = FilterOutputPin(source.Get());
    if (output != nullptr) {
        output.As(&pinSeeking);
    }

    CoCreateInstance(CLSID_SampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                     reinterpret_cast<void**>(grabber.GetAddressOf()));
    CoCreateInstance(CLSID_NullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                     reinterpret_cast<void**>(renderer.GetAddressOf()));
    ComPtr<ISampleGrabber> grabbing;
    if (grabber == nullptr || renderer == nullptr || FAILED(grabber.As(&grabbing))) {
        return;
    }
    // Fields left zero act as wildcards, so any PCM rate or channel count connects.
    AM_MEDIA_TYPE audio = {};
    audio.majortype = MEDIATYPE_Audio;
    audio.subtype = MEDIASUBTYPE_PCM;
    grabbing->SetMediaType(&audio);
    grabbing->SetBufferSamples(FALSE);
    // Method 0 selects SampleCB, which sees the sample's times and flags. The collector is
    // declared before the filters, so it is destroyed after them.
    grabbing->SetCallback(&collector, 0);
    graph->AddFilter(grabber.Get(), L"Grabber");
    graph->AddFilter(renderer.Get(), L"Renderer");
}

PlaybackGraph::~PlaybackGraph() {
    if (control != nullptr) {
        control->Stop();
    }
    // A shared graph lives on and would keep these filters; a private one drops them when it is
    // released.
    if (shared) {
        for (const ComPtr<IBaseFilter>& filter : {source, grabber, renderer}) {
            if (filter != nullptr) {
                graph->RemoveFilter(filter.Get());
            }
        }
    }
}

HRESULT PlaybackGraph::Connect() {
    if (output == nullptr || grabber == nullptr || renderer == nullptr) {
        return E_UNEXPECTED;
    }
    HRESULT hr = graph->Connect(output.Get(), FirstPin(grabber.Get(), PINDIR_INPUT).Get());
    if (FAILED(hr)) {
        return hr;
    }
    return graph->Connect(FirstPin(grabber.Get(), PINDIR_OUTPUT).Get(),
                          FirstPin(renderer.Get(), PINDIR_INPUT).Get());
}

// The graph's Disconnect breaks only the side it is given, so both ends of each connection are
// listed. A pin that is already apart yields S_FALSE, which does not stop the loop.
HRESULT PlaybackGraph::Disconnect() {
    const ComPtr<IPin> pins[] = {output, FirstPin(grabber.Get(), PINDIR_INPUT),
                                 FirstPin(grabber.Get(), PINDIR_OUTPUT),
                                 FirstPin(renderer.Get(), PINDIR_INPUT)};
    for (const ComPtr<IPin>& pin : pins) {
        HRESULT hr = graph->Disconnect(pin.Get());
        if (FAILED(hr)) {
            return hr;
        }
    }
    return S_OK;
}

bool WaitForEvent(IMediaEvent* events, long code, DWORD timeoutMilliseconds) {
    const DWORD deadline = GetTickCount() + timeoutMilliseconds;
    // The signed difference survives the tick counter's wrap: deadline 0x10 minus tick 0xFFFFFFF0
    // is 32 ms left. Timeouts must stay below 2^31 ms, or the difference starts out negative.
    while (static_cast<LONG>(deadline - GetTickCount()) > 0) {
        long received = 0;
        LONG_PTR first = 0;
        LONG_PTR second = 0;
        // Waiting in slices of 50 ms keeps the deadline checked on a silent queue. Events with
        // other codes are consumed and lost to later readers.
        if (events->GetEvent(&received, &first, &second, 50) == S_OK) {
            events->FreeEventParams(received, first, second);
            if (received == code) {
                return true;
            }
        }
    }
    return false;
}

// The graph is left running after completion; stopping it is up to the caller or the destructor.
bool PlaybackGraph::RunToCompletion(DWORD timeoutMilliseconds) {
    return SUCCEEDED(control->Run()) &&
           WaitForEvent(events.Get(), EC_COMPLETE, timeoutMilliseconds);
}

HRESULT PlaybackGraph::PauseAndWait() {
    HRESULT hr = control->Pause();
    if (FAILED(hr)) {
        return hr;
    }
    OAFilterState state = State_Stopped;
    // Pause may return before the filters have data, so GetState blocks for up to 10 s. A timeout
    // gives VFW_S_STATE_INTERMEDIATE, a success code, so compare the result with S_OK.
    return control->GetState(10000, &state);
}
