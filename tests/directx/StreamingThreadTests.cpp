// The filter stopped, and let go of, from inside a call that its own streaming thread makes:
// under Wine a graph is destroyed on that thread when its renderer holds the last reference to
// it while it reports the end of the stream, and the filter's own error event holds one the same
// way. The destroyed graph stops the filter, takes it out and releases it there. Nothing may
// wait for the streaming thread on that thread, and the thread must end without the filter.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <utility>

#include "ComposedPlaylist.h"
#include "EngineRender.h"
#include "FilterModule.h"
#include "ReferenceTime.h"
#include "TestInputPin.h"
#include "Watchdog.h"

namespace {

constexpr DWORD kWaitMilliseconds = 10000;

// A filter graph as far as a filter uses one: the sink of its events. When its last reference
// goes, on whichever thread that is, it does what a graph's destruction does to a filter.
class DisposableGraph : public IFilterGraph, public IMediaEventSink {
  public:
    // Holds a reference to the filter, as a graph does to its filters.
    explicit DisposableGraph(IBaseFilter* member) : filter(member) { filter->AddRef(); }
    ~DisposableGraph() { CloseHandle(disposed); }
    DisposableGraph(const DisposableGraph&) = delete;
    DisposableGraph& operator=(const DisposableGraph&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IFilterGraph)) {
            *object = static_cast<IFilterGraph*>(this);
        } else if (IsEqualIID(iid, IID_IMediaEventSink)) {
            *object = static_cast<IMediaEventSink*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++references); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG count = --references;
        if (count == 0) {
            // A graph stops its filters, takes them out and lets go of them.
            stopResult = filter->Stop();
            filter->JoinFilterGraph(nullptr, nullptr);
            filter->Release();
            disposedOn = GetCurrentThreadId();
            SetEvent(disposed);
        }
        return static_cast<ULONG>(count);
    }

    STDMETHODIMP AddFilter(IBaseFilter*, LPCWSTR) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveFilter(IBaseFilter*) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFilters(IEnumFilters**) override { return E_NOTIMPL; }
    STDMETHODIMP FindFilterByName(LPCWSTR, IBaseFilter**) override { return E_NOTIMPL; }
    STDMETHODIMP ConnectDirect(IPin*, IPin*, const AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    STDMETHODIMP Reconnect(IPin*) override { return E_NOTIMPL; }
    STDMETHODIMP Disconnect(IPin*) override { return E_NOTIMPL; }
    STDMETHODIMP SetDefaultSyncSource() override { return E_NOTIMPL; }

    STDMETHODIMP Notify(long code, LONG_PTR, LONG_PTR) override {
        notified = code;
        if (onNotify) {
            onNotify();
        }
        return S_OK;
    }

    std::function<void()> onNotify;  // on the thread that reports the event
    std::atomic<long> notified{0};
    HANDLE disposed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<DWORD> disposedOn{0};
    std::atomic<HRESULT> stopResult{E_PENDING};

  private:
    IBaseFilter* const filter;
    std::atomic<LONG> references{1};  // the host's
};

// The streaming thread, opened from itself so that the test can wait for its end.
struct StreamingThread {
    ~StreamingThread() {
        if (handle != nullptr) {
            CloseHandle(handle);
        }
    }
    void Open() {
        id = GetCurrentThreadId();
        handle = OpenThread(SYNCHRONIZE, FALSE, id);
    }
    bool Ends() const {
        return handle != nullptr && WaitForSingleObject(handle, kWaitMilliseconds) == WAIT_OBJECT_0;
    }
    DWORD id = 0;
    HANDLE handle = nullptr;
};

class StreamingThreadItself : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(module.Loaded()); }

    // A filter on the document at path with its pin connected to peer.
    ComPtr<IBaseFilter> ConnectedFilter(const std::wstring& path) {
        ComPtr<IBaseFilter> filter = module.Create<IBaseFilter>();
        ComPtr<IFileSourceFilter> source;
        if (filter == nullptr || FAILED(filter.As(&source)) ||
            source->Load(path.c_str(), nullptr) != S_OK ||
            FilterOutputPin(filter.Get())->Connect(&peer, nullptr) != S_OK) {
            return nullptr;
        }
        return filter;
    }

    ComApartment apartment;
    Watchdog watchdog{30000};  // a wait of the thread for itself never returns
    FilterModule module;
    TestInputPin peer;  // outlives the filter, which calls it as it goes
};

TEST_F(StreamingThreadItself, StopsTheFilterAtTheEndOfStreamAndTheFilterPlaysAgain) {
    ComPtr<IBaseFilter> filter = ConnectedFilter(ToneDocument());
    ASSERT_NE(filter.Get(), nullptr);
    StreamingThread thread;
    HRESULT stopped = E_PENDING;
    HANDLE reported = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    peer.onEndOfStream = [&] {
        thread.Open();
        stopped = filter->Stop();
        SetEvent(reported);
    };
    ASSERT_EQ(filter->Run(0), S_OK);
    ASSERT_EQ(WaitForSingleObject(reported, kWaitMilliseconds), WAIT_OBJECT_0);
    CloseHandle(reported);
    EXPECT_EQ(stopped, S_OK);
    EXPECT_TRUE(thread.Ends());
    FILTER_STATE state = State_Running;
    EXPECT_EQ(filter->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Stopped);

    // A new run has a new thread, which ends the stream again where the first left it.
    peer.onEndOfStream = nullptr;
    ASSERT_EQ(filter->Run(0), S_OK);
    ASSERT_TRUE(peer.WaitForEndsOfStream(2, kWaitMilliseconds));
    EXPECT_EQ(filter->Stop(), S_OK);
    const TestInputPin::Stream received = peer.Received();
    EXPECT_EQ(received.segments.size(), 2u);
    EXPECT_EQ(FilterOutputPin(filter.Get())->Disconnect(), S_OK);
}

TEST_F(StreamingThreadItself, SeeksAtTheEndOfStreamAndTheStreamGoesOnFromThere) {
    ComPtr<IBaseFilter> filter = ConnectedFilter(ToneDocument());
    ASSERT_NE(filter.Get(), nullptr);
    ComPtr<IMediaSeeking> seeking;
    ASSERT_HRESULT_SUCCEEDED(FilterOutputPin(filter.Get()).As(&seeking));
    std::atomic<HRESULT> sought{E_PENDING};
    bool first = true;
    peer.onEndOfStream = [&] {
        if (!std::exchange(first, false)) {
            return;
        }
        LONGLONG start = kUnitsPerSecond;
        sought = seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr,
                                       AM_SEEKING_NoPositioning);
    };
    ASSERT_EQ(filter->Run(0), S_OK);
    ASSERT_TRUE(peer.WaitForEndsOfStream(2, kWaitMilliseconds));
    EXPECT_EQ(sought.load(), S_OK);
    EXPECT_EQ(filter->Stop(), S_OK);
    const TestInputPin::Stream received = peer.Received();
    ASSERT_EQ(received.segments.size(), 2u);
    EXPECT_EQ(received.segments[1].start, kUnitsPerSecond);
    EXPECT_EQ(FilterOutputPin(filter.Get())->Disconnect(), S_OK);
}

// The graph's last reference goes on the streaming thread, while a renderer reports the end and
// while the filter reports an error; the graph holds the last reference to the filter.
TEST_F(StreamingThreadItself, DestroysTheGraphAndTheFilterAndEndsWithout) {
    ComposedPlaylist undecodable;  // its frames carry no audio: the first block fails
    struct ReportCase {
        const char* name;
        std::wstring path;
        long event;
    };
    const ReportCase cases[] = {
        {"a renderer's end of stream", ToneDocument(), EC_COMPLETE},
        {"the filter's error event", undecodable.Path(), EC_ERRORABORT},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IBaseFilter> filter = ConnectedFilter(c.path);
        ASSERT_NE(filter.Get(), nullptr);
        DisposableGraph graph(filter.Get());
        ASSERT_EQ(filter->JoinFilterGraph(&graph, L"LuSeamless"), S_OK);
        StreamingThread thread;
        if (c.event == EC_COMPLETE) {
            // The renderer holds the graph while it reports; the host lets go meanwhile.
            peer.onEndOfStream = [&] {
                thread.Open();
                graph.AddRef();   // the renderer's, for its report
                graph.Release();  // the host's, meanwhile
                graph.Notify(EC_COMPLETE, 0, 0);
                graph.Release();  // the renderer's: the last
            };
        } else {
            // The filter holds the graph while it reports; the host lets go meanwhile.
            graph.onNotify = [&] {
                thread.Open();
                graph.Release();
            };
        }
        // The pin's references are the filter's: only the graph's is left once it runs.
        ASSERT_EQ(filter->Run(0), S_OK);
        filter.Reset();

        ASSERT_EQ(WaitForSingleObject(graph.disposed, kWaitMilliseconds), WAIT_OBJECT_0);
        EXPECT_EQ(graph.notified.load(), c.event);
        EXPECT_EQ(graph.disposedOn.load(), thread.id);
        EXPECT_EQ(graph.stopResult.load(), S_OK);
        EXPECT_TRUE(thread.Ends());
        EXPECT_EQ(module.CanUnloadNow(), S_OK);  // the filter is gone
        peer.onEndOfStream = nullptr;
    }
}

}  // namespace
