#pragma once
// An input pin that a test connects the output pin to directly: it offers media types of its
// own, may bring an allocator, accepts every connection and records what it was given.

#define NO_DSHOW_STRSAFE
#include <dshow.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

struct OfferedType {
    GUID majortype;
    GUID subtype;
    std::vector<BYTE> format;  // a WAVEFORMATEX, or nothing
};

class TestInputPin : public IPin, public IMemInputPin {
  public:
    TestInputPin() = default;
    ~TestInputPin();
    TestInputPin(const TestInputPin&) = delete;
    TestInputPin& operator=(const TestInputPin&) = delete;

    // Owned by the test, which keeps it beyond the connection.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    // IPin, as far as an output pin calls it while connecting.
    STDMETHODIMP Connect(IPin*, const AM_MEDIA_TYPE*) override { return E_UNEXPECTED; }
    STDMETHODIMP ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP ConnectedTo(IPin**) override { return E_NOTIMPL; }
    STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryPinInfo(PIN_INFO*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryDirection(PIN_DIRECTION* direction) override;
    STDMETHODIMP QueryId(LPWSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE*) override { return S_OK; }
    STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** types) override;
    STDMETHODIMP QueryInternalConnections(IPin**, ULONG*) override { return E_NOTIMPL; }
    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;
    STDMETHODIMP NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

    // IMemInputPin
    STDMETHODIMP GetAllocator(IMemAllocator** allocator) override;
    STDMETHODIMP NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
    STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) override;
    STDMETHODIMP Receive(IMediaSample* sample) override;
    STDMETHODIMP ReceiveMultiple(IMediaSample**, long, long*) override { return E_NOTIMPL; }
    STDMETHODIMP ReceiveCanBlock() override { return S_FALSE; }

    // What the pin offers.
    std::vector<OfferedType> offers;
    bool memoryTransport = true;            // answers for IMemInputPin
    IMemAllocator* ownAllocator = nullptr;  // handed out by GetAllocator when set
    ALLOCATOR_PROPERTIES requirements = {};
    bool hasRequirements = false;
    // Receive holds every sample until a flush, as a paused renderer does.
    bool holdSamples = false;
    // Called on the streaming thread at each end of stream, after it is counted, as a renderer
    // reports the end to its graph.
    std::function<void()> onEndOfStream;

    // What it was given.
    IPin* connector = nullptr;
    GUID connectedSubtype = GUID_NULL;
    std::vector<BYTE> connectedFormat;
    IMemAllocator* notified = nullptr;  // counted

    // What the streaming thread delivered, in order: every segment and sample start time, and
    // how many ends of stream.
    struct Segment {
        REFERENCE_TIME start;
        REFERENCE_TIME stop;
        double rate;
    };
    struct Stream {
        std::vector<Segment> segments;
        std::vector<std::size_t> samplesBeforeSegment;  // samples received before each segment
        std::vector<REFERENCE_TIME> sampleStarts;
        int endsOfStream = 0;
    };
    Stream Received();
    // Waits until the stream has ended `count` times; false after the timeout.
    bool WaitForEndsOfStream(int count, DWORD timeoutMilliseconds);
    bool WaitForSamples(std::size_t count, DWORD timeoutMilliseconds);

  private:
    std::mutex lock;
    std::condition_variable changed;
    Stream stream;
    bool flushing = false;
};
