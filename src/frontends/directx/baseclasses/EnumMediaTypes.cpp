/*
 * Walks a pin's preferred media types by position, calling GetMediaType each time instead of
 * keeping a list, so a change in the pin's answers shows at once. Next, Skip and Clone work from
 * the same position, which Reset returns to 0.
 */
#include "EnumMediaTypes.h"

#include <new>

#include "BasePin.h"

CEnumMediaTypes::CEnumMediaTypes(CBasePin* typeOwner, int start)
    : CUnknown(nullptr), pin(typeOwner), position(start) {
    pin->AddRef();
}

CEnumMediaTypes::~CEnumMediaTypes() {
    pin->Release();
}

HRESULT CEnumMediaTypes::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(iid, IID_IEnumMediaTypes)) {
        return GetInterface(static_cast<IEnumMediaTypes*>(this), object);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

// Hands out copies that the caller frees with DeleteMediaType. Without fetched the caller could
// not learn how many arrived, so only a count of 1 is allowed then.
STDMETHODIMP CEnumMediaTypes::Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) {
    if (types == nullptr) {
        return E_POINTER;
    }
    if (fetched == nullptr && count != 1) {
        return E_INVALIDARG;
    }
    ULONG taken = 0;
    while (taken < count) {
        CMediaType type;
        if (pin->GetMediaType(position, &type) != S_OK) {
            break;
        }
        types[taken] = CreateMediaType(type);
        // The position stays put here, so the next call tries the same type again.
        if (types[taken] == nullptr) {
            break;
        }
        ++position;
        ++taken;
    }
    if (fetched != nullptr) {
        *fetched = taken;
    }
    return taken == count ? S_OK : S_FALSE;
}

// Asks for each type because the pin gives no count; on S_FALSE the position rests where the pin
// had nothing to offer.
STDMETHODIMP CEnumMediaTypes::Skip(ULONG count) {
    for (ULONG i = 0; i < count; ++i) {
        CMediaType type;
        if (pin->GetMediaType(position, &type) != S_OK) {
            return S_FALSE;
        }
        ++position;
    }
    return S_OK;
}

STDMETHODIMP CEnumMediaTypes::Reset() {
    position = 0;
    return S_OK;
}

STDMETHODIMP CEnumMediaTypes::Clone(IEnumMediaTypes** clone) {
    if (clone == nullptr) {
        return E_POINTER;
    }
    auto* copy = new (std::nothrow) CEnumMediaTypes(pin, position);
    if (copy == nullptr) {
        *clone = nullptr;
        return E_OUTOFMEMORY;
    }
    return copy->NonDelegatingQueryInterface(IID_IEnumMediaTypes, reinterpret_cast<void**>(clone));
}
