#pragma once
// An input pin that a test connects the output pin to directly: it offers media types of its
// own, may bring an allocator, accepts every connection and records what it was given.

#define NO_DSHOW_STRSAFE
#include <dshow.h>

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
    STDMETHODIMP EndOfStream() override { return S_OK; }
    STDMETHODIMP BeginFlush() override { return S_OK; }
    STDMETHODIMP EndFlush() override { return S_OK; }
    STDMETHODIMP NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return S_OK; }

    // IMemInputPin
    STDMETHODIMP GetAllocator(IMemAllocator** allocator) override;
    STDMETHODIMP NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
    STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) override;
    STDMETHODIMP Receive(IMediaSample*) override { return S_OK; }
    STDMETHODIMP ReceiveMultiple(IMediaSample**, long, long*) override { return E_NOTIMPL; }
    STDMETHODIMP ReceiveCanBlock() override { return S_FALSE; }

    // What the pin offers.
    std::vector<OfferedType> offers;
    bool memoryTransport = true;            // answers for IMemInputPin
    IMemAllocator* ownAllocator = nullptr;  // handed out by GetAllocator when set
    ALLOCATOR_PROPERTIES requirements = {};
    bool hasRequirements = false;

    // What it was given.
    IPin* connector = nullptr;
    GUID connectedSubtype = GUID_NULL;
    std::vector<BYTE> connectedFormat;
    IMemAllocator* notified = nullptr;  // counted
};
