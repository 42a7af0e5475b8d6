// What a host does to play a playlist through LuSeamless.ax: create the filter by its class,
// set the length and fade through ILuSeamless, load the playlist through IFileSourceFilter,
// connect the output pin "Output" and run the graph. Here the PCM goes to the sample grabber
// and the null renderer, and from the grabber into a WAV file.
#include "RenderToWav.h"

#include <wrl/client.h>

#include <cstdio>

#include "ComFailure.h"
#include "FullPath.h"
#include "ILuSeamless.h"
#include "PcmCallback.h"
#include "ReferenceTime.h"

using Microsoft::WRL::ComPtr;

// Implemented by qedit.dll; qedit.h does not declare them.
extern "C" const CLSID CLSID_SampleGrabber;
extern "C" const CLSID CLSID_NullRenderer;

namespace {

template <typename Interface>
ComPtr<Interface> Create(const CLSID& clsid, const std::wstring& what) {
    ComPtr<Interface> object;
    Check(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&object)),
          L"creating " + what);
    return object;
}

ComPtr<IPin> FirstPin(IBaseFilter* filter, PIN_DIRECTION direction) {
    ComPtr<IEnumPins> pins;
    Check(filter->EnumPins(&pins), L"EnumPins");
    ComPtr<IPin> pin;
    while (pins->Next(1, pin.ReleaseAndGetAddressOf(), nullptr) == S_OK) {
        PIN_DIRECTION found = PINDIR_INPUT;
        if (SUCCEEDED(pin->QueryDirection(&found)) && found == direction) {
            return pin;
        }
    }
    throw Failure{L"a filter of the graph has no pin of the direction needed"};
}

// The channel count and sample rate the filter delivers, as the grabber was connected.
WAVEFORMATEX ConnectedFormat(ISampleGrabber* grabber) {
    AM_MEDIA_TYPE type = {};
    Check(grabber->GetConnectedMediaType(&type), L"GetConnectedMediaType");
    WAVEFORMATEX format = {};
    const bool wave =
        IsEqualGUID(type.formattype, FORMAT_WaveFormatEx) && type.cbFormat >= sizeof(format);
    if (wave) {
        format = *reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat);
    }
    CoTaskMemFree(type.pbFormat);
    if (type.pUnk != nullptr) {
        type.pUnk->Release();
    }
    if (!wave || format.wFormatTag != WAVE_FORMAT_PCM || format.wBitsPerSample != 16) {
        throw Failure{L"the filter's output is not 16-bit PCM"};
    }
    return format;
}

// Waits for the end of the piece; a failure that the graph reports ends the wait with it.
void CheckEvent(long code, LONG_PTR first) {
    if (code == EC_ERRORABORT || code == EC_STREAM_ERROR_STOPPED) {
        Check(FAILED(first) ? static_cast<HRESULT>(first) : E_FAIL, L"playback");
    }
    if (code == EC_USERABORT) {
        throw Failure{L"playback was aborted"};
    }
}

void WaitForCompletion(IMediaEvent* events) {
    for (;;) {
        long code = 0;
        LONG_PTR first = 0;
        LONG_PTR second = 0;
        // E_ABORT: no event yet (Wine also says so when it wakes to an empty queue).
        const HRESULT hr = events->GetEvent(&code, &first, &second, 1000);
        if (hr == E_ABORT) {
            continue;
        }
        Check(hr, L"GetEvent");
        events->FreeEventParams(code, first, second);
        CheckEvent(code, first);
        if (code == EC_COMPLETE) {
            return;
        }
    }
}

// A source reports a failure right after the end of its stream: once the graph has stopped,
// every such report is in the queue.
void CheckRemainingEvents(IMediaEvent* events) {
    long code = 0;
    LONG_PTR first = 0;
    LONG_PTR second = 0;
    while (events->GetEvent(&code, &first, &second, 0) == S_OK) {
        events->FreeEventParams(code, first, second);
        CheckEvent(code, first);
    }
}

// While it lives, the callback writes into the file; it stops the graph before it lets go of the
// file, on every way out, so that no sample arrives at a file that is gone.
class StreamingToFile {
  public:
    StreamingToFile(IMediaControl* graphControl, PcmCallback& sampleCallback, WavFile& wav)
        : control(graphControl), callback(sampleCallback) {
        callback.WriteTo(&wav);
    }
    ~StreamingToFile() {
        control->Stop();  // ends the filter's streaming thread
        callback.WriteTo(nullptr);
    }
    StreamingToFile(const StreamingToFile&) = delete;
    StreamingToFile& operator=(const StreamingToFile&) = delete;

  private:
    IMediaControl* control;
    PcmCallback& callback;
};

}  // namespace

void RenderToWav(const Options& options) {
    // Declared first, so that it outlives the graph that calls it.
    PcmCallback callback;

    // The filter, by its class identifier: LuSeamless.ax must be registered (regsvr32).
    ComPtr<IBaseFilter> source;
    const HRESULT created =
        CoCreateInstance(CLSID_LuSeamless, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&source));
    if (created == REGDB_E_CLASSNOTREG) {
        throw Failure{L"creating the LuSeamless filter failed: " + DescribeHresult(created) +
                      L": register LuSeamless.ax first (regsvr32 LuSeamless.ax)"};
    }
    Check(created, L"creating the LuSeamless filter");
    ComPtr<ILuSeamless> luseamless;
    Check(source.As(&luseamless), L"asking the filter for ILuSeamless");

    // A length set before Load is the one the playlist is arranged for; 0 or less keeps the
    // playlist's DefaultDuration.
    if (options.duration) {
        Check(luseamless->SetRequestedDuration(*options.duration), L"SetRequestedDuration");
    }
    ComPtr<IFileSourceFilter> file;
    Check(source.As(&file), L"asking the filter for IFileSourceFilter");
    // The filter takes the sample folder from the playlist path up to its last backslash.
    Check(file->Load(FullPath(options.playlist).c_str(), nullptr), L"Load");
    // After Load, and before the pin is connected, the fade-out replaces the playlist's
    // DefaultFadingDuration.
    if (options.fade) {
        Check(luseamless->SetFadingDuration(*options.fade), L"SetFadingDuration");
    }

    // The graph: LuSeamless -> sample grabber -> null renderer, without a clock, so that the
    // samples flow as fast as the filter makes them.
    ComPtr<IGraphBuilder> graph = Create<IGraphBuilder>(CLSID_FilterGraph, L"the filter graph");
    ComPtr<IMediaFilter> timing;
    Check(graph.As(&timing), L"asking the graph for IMediaFilter");
    Check(timing->SetSyncSource(nullptr), L"SetSyncSource");
    ComPtr<IBaseFilter> grabberFilter =
        Create<IBaseFilter>(CLSID_SampleGrabber, L"the sample grabber");
    ComPtr<ISampleGrabber> grabber;
    Check(grabberFilter.As(&grabber), L"asking the sample grabber for ISampleGrabber");
    AM_MEDIA_TYPE audio = {};
    audio.majortype = MEDIATYPE_Audio;
    audio.subtype = MEDIASUBTYPE_PCM;
    Check(grabber->SetMediaType(&audio), L"ISampleGrabber::SetMediaType");
    Check(grabber->SetBufferSamples(FALSE), L"ISampleGrabber::SetBufferSamples");
    Check(grabber->SetCallback(&callback, 0), L"ISampleGrabber::SetCallback");
    ComPtr<IBaseFilter> renderer = Create<IBaseFilter>(CLSID_NullRenderer, L"the null renderer");
    Check(graph->AddFilter(source.Get(), L"LuSeamless"), L"adding the filter to the graph");
    Check(graph->AddFilter(grabberFilter.Get(), L"Sample Grabber"), L"adding the sample grabber");
    Check(graph->AddFilter(renderer.Get(), L"Null Renderer"), L"adding the null renderer");
    Check(graph->Connect(FirstPin(source.Get(), PINDIR_OUTPUT).Get(),
                         FirstPin(grabberFilter.Get(), PINDIR_INPUT).Get()),
          L"connecting the filter's output pin");
    Check(graph->Connect(FirstPin(grabberFilter.Get(), PINDIR_OUTPUT).Get(),
                         FirstPin(renderer.Get(), PINDIR_INPUT).Get()),
          L"connecting the sample grabber to the null renderer");

    // A start position: the piece is delivered from there, with time stamps from 0.
    ComPtr<IMediaSeeking> seeking;
    Check(graph.As(&seeking), L"asking the graph for IMediaSeeking");
    if (options.start) {
        REFERENCE_TIME start = *options.start;
        wchar_t at[48];
        std::swprintf(at, 48, L"seeking to %.3f s", ReferenceTimeToSeconds(start));
        Check(seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr,
                                    AM_SEEKING_NoPositioning),
              at);
    }

    ComPtr<IMediaControl> control;
    ComPtr<IMediaEvent> events;
    Check(graph.As(&control), L"asking the graph for IMediaControl");
    Check(graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(events.GetAddressOf())),
          L"asking the graph for IMediaEvent");
    const WAVEFORMATEX format = ConnectedFormat(grabber.Get());
    WavFile wav(options.output, format.nChannels, format.nSamplesPerSec);
    {
        const StreamingToFile streaming(control.Get(), callback, wav);
        Check(control->Run(), L"Run");
        WaitForCompletion(events.Get());
    }
    CheckRemainingEvents(events.Get());
    Check(callback.Failure(), L"reading a media sample");
    wav.Finish();
}
