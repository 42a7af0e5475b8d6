/*
 * Keeps two interlocked counts, the references to each object and the objects alive in the module;
 * the release that brings the first to 0 deletes the object, which lowers the second.
 */
#include "Unknown.h"

namespace {

LONG objectCount = 0;

}  // namespace

CUnknown::CUnknown(IUnknown* outer) : inner(*this), owner(outer != nullptr ? outer : &inner) {
    InterlockedIncrement(&objectCount);
}

CUnknown::~CUnknown() {
    InterlockedDecrement(&objectCount);
}

LONG CUnknown::ObjectCount() {
    // Swaps 0 for 0, so this reads the count atomically and leaves it unchanged.
    return InterlockedCompareExchange(&objectCount, 0, 0);
}

HRESULT CUnknown::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(iid, IID_IUnknown)) {
        // The inner unknown, not the owner, which may be the outer object.
        return GetInterface(&inner, object);
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CUnknown::NonDelegatingAddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&m_cRef));
}

ULONG CUnknown::NonDelegatingRelease() {
    LONG count = InterlockedDecrement(&m_cRef);
    if (count == 0) {
        // A reference taken and dropped again while the destructor runs must not come back here.
        m_cRef = 1;
        delete this;
    }
    // Returns the local copy, as m_cRef is gone after the delete.
    return static_cast<ULONG>(count);
}

HRESULT GetInterface(IUnknown* unknown, void** object) {
    *object = unknown;
    unknown->AddRef();
    return S_OK;
}
