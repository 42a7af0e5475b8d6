#include "TestInputPin.h"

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
        LONG count = InterlockedDecrement(&references);
        if (count == 0) {
            delete this;
        }
        return static_cast<ULONG>(count);
    }

    STDMETHODIMP Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override {
        ULONG taken = 0;
        for (; taken < count && position < offers.size(); ++taken, ++position) {
            const OfferedType& offer = offers[position];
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
    connector = pin;
    connectedSubtype = type->subtype;
    connectedFormat.assign(type->pbFormat, type->pbFormat + type->cbFormat);
    return S_OK;
}

STDMETHODIMP TestInputPin::Disconnect() {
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
