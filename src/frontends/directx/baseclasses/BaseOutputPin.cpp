/*
 * Hands a filter's media samples to the connected input pin and settles which allocator supplies
 * their memory. During a connection attempt CheckConnect fetches the peer's IMemInputPin, then
 * CompleteConnect agrees on the allocator; BreakConnect gives both back. Active and Inactive
 * commit and decommit that allocator as the filter's state changes. Samples travel through
 * m_pInputPin, while end of stream, flushes and segments go to the peer's IPin in m_Connected.
 */
#include "BaseOutputPin.h"

CBaseOutputPin::CBaseOutputPin(CBaseFilter* filter, CCritSec* lock, const wchar_t* pinName)
    : CBasePin(filter, lock, pinName, PINDIR_OUTPUT) {}

CBaseOutputPin::~CBaseOutputPin() {
    // In a destructor this reaches this class's BreakConnect, not a further derived override. The
    // base destructor releases m_Connected afterwards.
    BreakConnect();
}

STDMETHODIMP CBaseOutputPin::ReceiveConnection(IPin*, const AM_MEDIA_TYPE*) {
    return E_UNEXPECTED;
}

STDMETHODIMP CBaseOutputPin::EndOfStream() {
    return E_UNEXPECTED;
}

STDMETHODIMP CBaseOutputPin::BeginFlush() {
    return E_UNEXPECTED;
}

STDMETHODIMP CBaseOutputPin::EndFlush() {
    return E_UNEXPECTED;
}

STDMETHODIMP CBaseOutputPin::NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) {
    return E_UNEXPECTED;
}

HRESULT CBaseOutputPin::Active() {
    // An allocator hands out buffers only while committed, so this must precede the first
    // GetDeliveryBuffer.
    return m_pAllocator != nullptr ? m_pAllocator->Commit() : VFW_E_NO_ALLOCATOR;
}

HRESULT CBaseOutputPin::Inactive() {
    // Decommitting also makes a GetBuffer call that is waiting for a free buffer return with an
    // error, which lets a blocked streaming thread go on to its end.
    return m_pAllocator != nullptr ? m_pAllocator->Decommit() : VFW_E_NO_ALLOCATOR;
}

HRESULT CBaseOutputPin::CheckConnect(IPin* pin) {
    HRESULT hr = CBasePin::CheckConnect(pin);
    if (FAILED(hr)) {
        return hr;
    }
    // The reference obtained here is held until BreakConnect, which AttemptConnection also calls
    // after a failed attempt, so trying several types does not pile up references.
    if (FAILED(pin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&m_pInputPin)))) {
        m_pInputPin = nullptr;
        return VFW_E_NO_TRANSPORT;
    }
    return S_OK;
}

HRESULT CBaseOutputPin::BreakConnect() {
    // Decommit comes before Release because the peer may hold the allocator too, and releasing
    // would then not decommit it. Clearing the pointers lets this run again, as in Disconnect
    // followed by the destructor.
    if (m_pAllocator != nullptr) {
        m_pAllocator->Decommit();
        m_pAllocator->Release();
        m_pAllocator = nullptr;
    }
    if (m_pInputPin != nullptr) {
        m_pInputPin->Release();
        m_pInputPin = nullptr;
    }
    return S_OK;
}

HRESULT CBaseOutputPin::CompleteConnect(IPin*) {
    return DecideAllocator(m_pInputPin, &m_pAllocator);
}

HRESULT CBaseOutputPin::DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator) {
    ALLOCATOR_PROPERTIES required = {};
    // A peer without requirements leaves them zero.
    pin->GetAllocatorRequirements(&required);
    // An alignment of 1 asks for nothing special, whereas 0 is not a valid alignment.
    if (required.cbAlign == 0) {
        required.cbAlign = 1;
    }
    // Sizes a newly obtained allocator and hands it to the peer; releases it on failure.
    auto settle = [&](HRESULT obtained) {
        if (FAILED(obtained)) {
            *allocator = nullptr;
            return obtained;
        }
        // Each try starts from a fresh copy of the peer's requirements, as DecideBufferSize may
        // change the proposal.
        ALLOCATOR_PROPERTIES proposed = required;
        HRESULT hr = DecideBufferSize(*allocator, &proposed);
        if (SUCCEEDED(hr)) {
            hr = pin->NotifyAllocator(*allocator, FALSE);
        }
        if (FAILED(hr)) {
            (*allocator)->Release();
            *allocator = nullptr;
        }
        return hr;
    };
    // If the peer offers no allocator, or its allocator fails in sizing or notification, the same
    // steps run with our own. If that fails as well, *allocator is null and the error ends the
    // connection attempt.
    HRESULT hr = settle(pin->GetAllocator(allocator));
    return SUCCEEDED(hr) ? hr : settle(InitAllocator(allocator));
}

HRESULT CBaseOutputPin::InitAllocator(IMemAllocator** allocator) {
    return CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                            reinterpret_cast<void**>(allocator));
}

HRESULT CBaseOutputPin::GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start,
                                          REFERENCE_TIME* stop, DWORD flags) {
    return m_pAllocator != nullptr ? m_pAllocator->GetBuffer(sample, start, stop, flags)
                                   : E_NOINTERFACE;
}

HRESULT CBaseOutputPin::Deliver(IMediaSample* sample) {
    // The peer's result passes through unchanged. S_FALSE from Receive is a success code that
    // means no more samples are wanted, so callers should compare with S_OK.
    return m_pInputPin != nullptr ? m_pInputPin->Receive(sample) : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverEndOfStream() {
    return m_Connected != nullptr ? m_Connected->EndOfStream() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverBeginFlush() {
    // This may be called while the streaming thread is blocked in Deliver; the flush is what makes
    // the peer let go of it.
    return m_Connected != nullptr ? m_Connected->BeginFlush() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverEndFlush() {
    return m_Connected != nullptr ? m_Connected->EndFlush() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    return m_Connected != nullptr ? m_Connected->NewSegment(start, stop, rate)
                                  : VFW_E_NOT_CONNECTED;
}
