/*
 * Walks a filter's pins by index through GetPinCount and GetPin, holding a reference to the filter
 * for as long as the enumerator lives. Next hands out counted pins, Skip moves the index alone,
 * and Clone starts a second enumerator at the same index.
 */
#include "EnumPins.h"

#include <new>

#include "BaseFilter.h"
#include "BasePin.h"

CEnumPins::CEnumPins(CBaseFilter* pinOwner, int start)
    : CUnknown(nullptr), filter(pinOwner), position(start) {
    filter->AddRef();
}

CEnumPins::~CEnumPins() {
    filter->Release();
}

HRESULT CEnumPins::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(iid, IID_IEnumPins)) {
        return GetInterface(static_cast<IEnumPins*>(this), object);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

STDMETHODIMP CEnumPins::Next(ULONG count, IPin** pins, ULONG* fetched) {
    if (pins == nullptr) {
        return E_POINTER;
    }
    if (fetched == nullptr && count != 1) {
        return E_INVALIDARG;
    }
    CAutoLock lock(filter->StateLock());  // the pin list must not change while pins are taken
    ULONG taken = 0;
    while (taken < count && position < filter->GetPinCount()) {
        CBasePin* pin = filter->GetPin(position++);
        // An index without a pin is passed over and does not count towards the request.
        if (pin != nullptr) {
            pins[taken] = pin;
            pins[taken]->AddRef();
            ++taken;
        }
    }
    if (fetched != nullptr) {
        *fetched = taken;
    }
    return taken == count ? S_OK : S_FALSE;
}

STDMETHODIMP CEnumPins::Skip(ULONG count) {
    const int pins = filter->GetPinCount();
    // With 3 pins and position 1, 2 are left: Skip(2) moves to 3 and returns S_OK, while Skip(3)
    // also ends at 3 but returns S_FALSE. A position past the end of a shrunken list gives 0,
    // which keeps a negative difference out of the cast.
    const ULONG left = position < pins ? static_cast<ULONG>(pins - position) : 0;
    if (left < count) {
        position = pins;
        return S_FALSE;
    }
    position += static_cast<int>(count);
    return S_OK;
}

STDMETHODIMP CEnumPins::Reset() {
    position = 0;
    return S_OK;
}

STDMETHODIMP CEnumPins::Clone(IEnumPins** clone) {
    if (clone == nullptr) {
        return E_POINTER;
    }
    auto* copy = new (std::nothrow) CEnumPins(filter, position);
    if (copy == nullptr) {
        *clone = nullptr;
        return E_OUTOFMEMORY;
    }
    return copy->NonDelegatingQueryInterface(IID_IEnumPins, reinterpret_cast<void**>(clone));
}
