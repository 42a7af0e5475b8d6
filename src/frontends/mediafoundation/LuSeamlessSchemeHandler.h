#pragma once
// The scheme handler for luseamless: URLs, which Media Foundation's source resolver creates by
// the class registered for the scheme: it opens the playlist the URL names with the lengths it
// gives, and refuses a URL or a playlist that cannot be played with the reason.

#include "MediaFoundation.h"
#include "Unknown.h"

class CLuSeamlessSchemeHandler : public CUnknown, public IMFSchemeHandler {
  public:
    // The creation function of the module's factory template.
    static CUnknown* CreateInstance(IUnknown* outer, HRESULT* result);

    DELEGATING_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // The source is made before BeginCreateObject returns; the callback hears of it, or of the
    // refusal, through the result handed to EndCreateObject.
    STDMETHODIMP BeginCreateObject(LPCWSTR url, DWORD flags, IPropertyStore* properties,
                                   IUnknown** cancelCookie, IMFAsyncCallback* callback,
                                   IUnknown* state) override;
    STDMETHODIMP EndCreateObject(IMFAsyncResult* result, MF_OBJECT_TYPE* objectType,
                                 IUnknown** object) override;
    // Nothing is ever left to cancel.
    STDMETHODIMP CancelObjectCreation(IUnknown* cancelCookie) override;

  private:
    explicit CLuSeamlessSchemeHandler(IUnknown* outer) : CUnknown(outer) {}
};
