#include "LuSeamless.h"

#include <cwchar>
#include <new>

#include "LuSeamlessStream.h"

CUnknown* CLuSeamless::CreateInstance(IUnknown* outer, HRESULT* result) {
    auto* filter = new (std::nothrow) CLuSeamless(outer);
    if (filter == nullptr) {
        *result = E_OUTOFMEMORY;
    }
    return filter;
}

CLuSeamless::CLuSeamless(IUnknown* outer) : CSource(outer, CLSID_LuSeamless) {}

CLuSeamless::~CLuSeamless() {
    ReleaseOutputPin();
}

void CLuSeamless::ReleaseOutputPin() {
    CAutoLock lock(StateLock());  // the pin leaves the pin list
    CLuSeamlessStream* pin = outputPin;
    outputPin = nullptr;
    if (pin != nullptr) {
        if (pin->IsConnected()) {
            static_cast<IPin*>(pin)->Disconnect();
        }
        delete pin;
    }
}

HRESULT CLuSeamless::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(iid, IID_IFileSourceFilter)) {
        return GetInterface(static_cast<IFileSourceFilter*>(this), object);
    }
    if (IsEqualIID(iid, IID_IAMFilterMiscFlags)) {
        return GetInterface(static_cast<IAMFilterMiscFlags*>(this), object);
    }
    if (IsEqualIID(iid, IID_ILuSeamless)) {
        return GetInterface(static_cast<ILuSeamless*>(this), object);
    }
    return CSource::NonDelegatingQueryInterface(iid, object);
}

STDMETHODIMP CLuSeamless::Load(LPCOLESTR path, const AM_MEDIA_TYPE*) {
    // The filter's own fields and its pin list change together, seen by no other call half-made.
    CAutoLock lock(StateLock());
    // One document for the filter's lifetime.
    if (GetPinCount() > 0) {
        return VFW_E_ALREADY_CONNECTED;
    }
    HRESULT hr = S_OK;
    try {
        fileName = path != nullptr ? path : L"";
        // The pin is handed a copy of its own, freed as soon as it is constructed.
        const std::wstring pinPath = fileName;
        outputPin =
            new CLuSeamlessStream(pinPath.c_str(), this, &hr, presetDuration, presetFadingDuration);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (FAILED(hr)) {
        ReleaseOutputPin();
        return hr;
    }
    return S_OK;
}

STDMETHODIMP CLuSeamless::GetCurFile(LPOLESTR* path, AM_MEDIA_TYPE* type) {
    CAutoLock lock(StateLock());  // the path and the pin, which Load sets
    if (outputPin == nullptr) {
        return E_FAIL;
    }
    if (path == nullptr) {
        return E_POINTER;
    }
    const std::size_t characters = fileName.size() + 1;
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc(characters * sizeof(wchar_t)));
    if (copy == nullptr) {
        return E_OUTOFMEMORY;
    }
    std::wmemcpy(copy, fileName.c_str(), characters);
    *path = copy;
    if (type != nullptr && FAILED(static_cast<IPin*>(outputPin)->ConnectionMediaType(type))) {
        CoTaskMemFree(copy);
        *path = nullptr;
        return E_FAIL;
    }
    return S_OK;
}

STDMETHODIMP_(ULONG) CLuSeamless::GetMiscFlags() {
    return AM_FILTER_MISC_FLAGS_IS_SOURCE;
}

STDMETHODIMP CLuSeamless::SetRequestedDuration(REFERENCE_TIME duration) {
    CAutoLock lock(StateLock());  // the pin, which Load sets, and its connection
    if (outputPin != nullptr) {
        return outputPin->ChangeDuration(duration);
    }
    presetDuration = duration;
    return S_OK;
}

STDMETHODIMP CLuSeamless::SetFadingDuration(REFERENCE_TIME fadingDuration) {
    CAutoLock lock(StateLock());  // the pin, which Load sets, and its connection
    if (outputPin != nullptr) {
        return outputPin->ChangeFadingDuration(fadingDuration);
    }
    presetFadingDuration = fadingDuration;
    return S_OK;
}

STDMETHODIMP CLuSeamless::GetMetaInfo(const char* key, char* buffer, LONG bufferSize, LONG* count) {
    if (count == nullptr || key == nullptr) {
        return E_POINTER;
    }
    *count = 0;
    CAutoLock lock(StateLock());  // the pin, which Load sets
    if (outputPin == nullptr) {
        return E_FAIL;
    }
    const std::int32_t length = outputPin->Document().LookupMetaInfo(key, buffer, bufferSize);
    if (length < 0) {
        return S_FALSE;
    }
    *count = length;
    return S_OK;
}
