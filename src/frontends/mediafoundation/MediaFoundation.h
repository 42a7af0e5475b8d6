#pragma once
// The platform's Media Foundation declarations, included the same way everywhere, and the one
// interface that MinGW-w64's headers lack.

#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>

// IMFSchemeHandler, as the platform documents it: creates a media source for a URL of the
// scheme it is registered for, always completing through the caller's callback.
MIDL_INTERFACE("6D4C7B74-52A0-4BB7-B0DB-55F29F47A668")
IMFSchemeHandler : public IUnknown {
  public:
    virtual HRESULT STDMETHODCALLTYPE BeginCreateObject(
        LPCWSTR url, DWORD flags, IPropertyStore * properties, IUnknown * *cancelCookie,
        IMFAsyncCallback * callback, IUnknown * state) = 0;
    virtual HRESULT STDMETHODCALLTYPE EndCreateObject(
        IMFAsyncResult * result, MF_OBJECT_TYPE * objectType, IUnknown * *object) = 0;
    virtual HRESULT STDMETHODCALLTYPE CancelObjectCreation(IUnknown * cancelCookie) = 0;
};

#ifdef __CRT_UUID_DECL
__CRT_UUID_DECL(IMFSchemeHandler, 0x6d4c7b74, 0x52a0, 0x4bb7, 0xb0, 0xdb, 0x55, 0xf2, 0x9f, 0x47,
                0xa6, 0x68)
#endif
