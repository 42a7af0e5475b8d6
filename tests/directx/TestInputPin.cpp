/*
 * Plays the receiving end of a DirectShow connection so that a test can see what an output pin
 * does. While connecting, the pin hands out the configured offers, allocator and requirements and
 * keeps what the other side chose. While streaming, the calls add to one Stream record under the
 * mutex and notify a condition variable; the test reads a copy or waits on it. Only that record
 * and the flushing flag are written under the lock, so the connection fields need to be settled
 * before streaming starts.
 */
#include "TestInputPin.h"

#include <chrono>
#include <cstring>

namespace {

class OfferEnumerator : public IEnumMediaTypes {
  public:
    explicit OfferEnumerator(const std::vector<OfferedType>& offered) : offers(offered) {}
    virtual ~OfferEnumerator() = default;

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEnumMediaTypes)) {
            *object = static_cast<IEnumMediaTypes*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&references); }
    STDMETHODIMP_(ULONG) Release() override {
        // Kept in a local because the object may be gone by the return, when its own counter can
        // no longer be read.
        LONG count = InterlockedDecrement(&references);
        if (count == 0) {
            delete this;
        }
        return static_cast<ULONG>(count);
    }

    STDMETHODIMP Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override {
        ULONG taken = 0;
        // position lasts between calls: with three offers, Next(2) gives two and S_OK, then
        // Next(2) gives one and S_FALSE.
        for (; taken < count && position < offers.size(); ++taken, ++position) {
            const OfferedType& offer = offers[position];
            // The caller owns the structure and its format block and frees both with
            // CoTaskMemFree, so neither may come from new.
            auto* type = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
            std::memset(type, 0, sizeof(*type));
            type->majortype = offer.majortype;
            type->subtype = offer.subtype;
            type->bFixedSizeSamples = TRUE;
            type->lSampleSize = 1;
            if (!offer.format.empty()) {
                type->formattype = FORMAT_WaveFormatEx;
                type->cbFormat = static_cast<ULONG>(offer.format.size());
                type->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(offer.format.size()));
                std::memcpy(type->pbFormat, offer.format.data(), offer.format.size());
            }
            types[taken] = type;
        }
        if (fetched != nullptr) {
            *fetched = taken;
        }
        return taken == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) override {
        position += count;
        return position <= offers.size() ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override {
        position = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(IEnumMediaTypes**) override { return E_NOTIMPL; }

  private:
    LONG references = 1;
    const std::vector<OfferedType> offers;
    std::size_t position = 0;
};

}  // namespace

TestInputPin::~TestInputPin() {
    if (notified != nullptr) {
        notified->Release();
    }
}

STDMETHODIMP TestInputPin::QueryInterface(REFIID iid, void** object) {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPin)) {
        *object = static_cast<IPin*>(this);
        return S_OK;
    }
    if (IsEqualIID(iid, IID_IMemInputPin) && memoryTransport) {
        *object = static_cast<IMemInputPin*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP TestInputPin::ReceiveConnection(IPin* pin, const AM_MEDIA_TYPE* type) {
    // Borrowed, not counted; the format bytes below are copied because the type belongs to the
    // caller.
    connector = pin;
    connectedSubtype = type->subtype;
    connectedFormat.assign(type->pbFormat, type->pbFormat + type->cbFormat);
    return S_OK;
}

STDMETHODIMP TestInputPin::Disconnect() {
    // The subtype, format and allocator stay, so a test can still inspect them after
    // disconnecting.
    connector = nullptr;
    return S_OK;
}

STDMETHODIMP TestInputPin::QueryDirection(PIN_DIRECTION* direction) {
    *direction = PINDIR_INPUT;
    return S_OK;
}

STDMETHODIMP TestInputPin::EnumMediaTypes(IEnumMediaTypes** types) {
    *types = new OfferEnumerator(offers);
    return S_OK;
}

STDMETHODIMP TestInputPin::GetAllocator(IMemAllocator** allocator) {
    if (ownAllocator == nullptr) {
        *allocator = nullptr;
        return VFW_E_NO_ALLOCATOR;
    }
    *allocator = ownAllocator;
    ownAllocator->AddRef();
    return S_OK;
}

STDMETHODIMP TestInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL) {
    // Counted before the old one is released: if the same allocator is notified twice, releasing
    // first could destroy it.
    allocator->AddRef();
    if (notified != nullptr) {
        notified->Release();
    }
    notified = allocator;
    return S_OK;
}

STDMETHODIMP TestInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) {
    if (!hasRequirements) {
        return E_NOTIMPL;
    }
    *properties = requirements;
    return S_OK;
}

STDMETHODIMP TestInputPin::EndOfStream() {
    {
        std::lock_guard<std::mutex> guard(lock);
        ++stream.endsOfStream;
        changed.notify_all();
    }
    // Called with the lock released, so the callback may call Received or a wait method without
    // deadlocking.
    if (onEndOfStream) {
        onEndOfStream();
    }
    return S_OK;
}

STDMETHODIMP TestInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    std::lock_guard<std::mutex> guard(lock);
    stream.segments.push_back({start, stop, rate});
    // Places the segment among the samples: a segment, two samples and another segment record 0
    // and 2.
    stream.samplesBeforeSegment.push_back(stream.sampleStarts.size());
    return S_OK;
}

STDMETHODIMP TestInputPin::BeginFlush() {
    std::lock_guard<std::mutex> guard(lock);
    flushing = true;
    changed.notify_all();
    return S_OK;
}

STDMETHODIMP TestInputPin::EndFlush() {
    std::lock_guard<std::mutex> guard(lock);
    flushing = false;
    return S_OK;
}

STDMETHODIMP TestInputPin::Receive(IMediaSample* sample) {
    // Stays -1 in the record when GetTime writes no time.
    REFERENCE_TIME start = -1;
    REFERENCE_TIME stop = -1;
    sample->GetTime(&start, &stop);
    std::unique_lock<std::mutex> guard(lock);
    if (flushing) {
        return S_FALSE;
    }
    stream.sampleStarts.push_back(start);
    changed.notify_all();
    if (holdSamples) {
        // The sample is already recorded, so WaitForSamples sees it while this thread is held;
        // waiting gives up the lock, which BeginFlush needs to set flushing.
        changed.wait(guard, [this] { return flushing; });
        return S_FALSE;
    }
    return S_OK;
}

TestInputPin::Stream TestInputPin::Received() {
    std::lock_guard<std::mutex> guard(lock);
    return stream;
}

bool TestInputPin::WaitForEndsOfStream(int count, DWORD timeoutMilliseconds) {
    std::unique_lock<std::mutex> guard(lock);
    // Counts run from construction and a flush does not reset them, so a count already reached
    // returns at once.
    return changed.wait_for(guard, std::chrono::milliseconds(timeoutMilliseconds),
                            [&] { return stream.endsOfStream >= count; });
}

bool TestInputPin::WaitForSamples(std::size_t count, DWORD timeoutMilliseconds) {
    std::unique_lock<std::mutex> guard(lock);
    return changed.wait_for(guard, std::chrono::milliseconds(timeoutMilliseconds),
                            [&] { return stream.sampleStarts.size() >= count; });
}
