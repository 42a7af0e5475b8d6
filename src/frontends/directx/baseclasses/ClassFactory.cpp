/*
 * Serves the module's classes to COM: GetFactoryClassObject looks a CLSID up in g_Templates and
 * wraps the match in a new factory, whose CreateInstance calls the template's creation function.
 * CanUnloadModule joins the two things that keep the module loaded, the object count of CUnknown
 * and the lock count that LockServer changes. The factories share that lock count.
 */
#include "ClassFactory.h"

#include <new>

namespace {

// Factories may be called from several threads, so the count is touched through interlocked calls.
LONG serverLocks = 0;

class CClassFactory : public CUnknown, public IClassFactory {
  public:
    explicit CClassFactory(const CFactoryTemplate& served) : CUnknown(nullptr), factory(served) {}

    DELEGATING_IUNKNOWN

    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (IsEqualIID(iid, IID_IClassFactory)) {
            return GetInterface(static_cast<IClassFactory*>(this), object);
        }
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        // An aggregating object must hold the inner object by its own unknown.
        if (outer != nullptr && !IsEqualIID(iid, IID_IUnknown)) {
            return CLASS_E_NOAGGREGATION;
        }
        // A creation function that returns null without storing a failure leaves S_OK here, which
        // the null check turns into E_OUTOFMEMORY.
        HRESULT hr = S_OK;
        CUnknown* created = factory.m_lpfnNew(outer, &hr);
        if (created == nullptr) {
            return FAILED(hr) ? hr : E_OUTOFMEMORY;
        }
        if (FAILED(hr)) {
            delete created;
            return hr;
        }
        // The reference held across the lookup destroys the object if the lookup fails.
        created->NonDelegatingAddRef();
        hr = created->NonDelegatingQueryInterface(iid, object);
        created->NonDelegatingRelease();
        return hr;
    }

    STDMETHODIMP LockServer(BOOL lock) override {
        if (lock) {
            InterlockedIncrement(&serverLocks);
        } else {
            InterlockedDecrement(&serverLocks);
        }
        return S_OK;
    }

  private:
    const CFactoryTemplate& factory;
};

}  // namespace

HRESULT GetFactoryClassObject(REFCLSID clsid, REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    // Refused before the allocation, so a factory is created only for an interface it can answer.
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) {
        return E_NOINTERFACE;
    }
    for (int i = 0; i < g_cTemplates; ++i) {
        if (IsEqualCLSID(clsid, *g_Templates[i].m_ClsID)) {
            auto* factory = new (std::nothrow) CClassFactory(g_Templates[i]);
            if (factory == nullptr) {
                return E_OUTOFMEMORY;
            }
            return factory->NonDelegatingQueryInterface(iid, object);
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CanUnloadModule() {
    // Exchanging 0 for 0 leaves the count as it is and reads it atomically.
    const bool locked = InterlockedCompareExchange(&serverLocks, 0, 0) != 0;
    return CUnknown::ObjectCount() == 0 && !locked ? S_OK : S_FALSE;
}
