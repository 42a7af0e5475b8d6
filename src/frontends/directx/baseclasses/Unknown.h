#pragma once
// Reference counting and interface lookup for every COM object of the module, with
// aggregation: an object answers through its owner (the outer object when aggregated, itself
// otherwise) and keeps a non-delegating unknown of its own for the owner to hold.

#include "DirectShow.h"

class CUnknown {
  public:
    // outer: the controlling unknown of an aggregating object, or null.
    explicit CUnknown(IUnknown* outer);
    virtual ~CUnknown();
    CUnknown(const CUnknown&) = delete;
    CUnknown& operator=(const CUnknown&) = delete;

    virtual HRESULT NonDelegatingQueryInterface(REFIID iid, void** object);
    virtual ULONG NonDelegatingAddRef();
    virtual ULONG NonDelegatingRelease();

    IUnknown* GetOwner() const { return owner; }
    IUnknown* NonDelegatingUnknown() { return &inner; }

    // COM objects of the module alive now; the module may unload only at 0.
    static LONG ObjectCount();

  protected:
    LONG m_cRef = 0;

  private:
    // The IUnknown an aggregating owner holds: it never delegates.
    struct InnerUnknown final : IUnknown {
        explicit InnerUnknown(CUnknown& unknownObject) : object(unknownObject) {}
        STDMETHODIMP QueryInterface(REFIID iid, void** result) override {
            return object.NonDelegatingQueryInterface(iid, result);
        }
        STDMETHODIMP_(ULONG) AddRef() override { return object.NonDelegatingAddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return object.NonDelegatingRelease(); }
        CUnknown& object;
    };

    InnerUnknown inner;
    IUnknown* const owner;
};

// Hands out unknown (an interface of the object) with a reference counted.
HRESULT GetInterface(IUnknown* unknown, void** object);

// IUnknown methods of a class whose interfaces answer through GetOwner().
#define DELEGATING_IUNKNOWN                                           \
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override { \
        return GetOwner()->QueryInterface(iid, object);               \
    }                                                                 \
    STDMETHODIMP_(ULONG) AddRef() override {                          \
        return GetOwner()->AddRef();                                  \
    }                                                                 \
    STDMETHODIMP_(ULONG) Release() override {                         \
        return GetOwner()->Release();                                 \
    }
