#pragma once
// The LuSeamless source filter's class and its control interface, for host programs.
//
// The GUIDs are declared with DEFINE_GUID: exactly one source file of a host defines them by
// including <initguid.h> before this header (or the host links a library that defines them).

#include <strmif.h>  // REFERENCE_TIME
#include <unknwn.h>

// {D457BFFE-DDD2-417E-872D-C9C9F80F43EA}: the source filter, created with CoCreateInstance.
DEFINE_GUID(CLSID_LuSeamless, 0xd457bffe, 0xddd2, 0x417e, 0x87, 0x2d, 0xc9, 0xc9, 0xf8, 0x0f, 0x43,
            0xea);

// {B001F3D4-0BDA-4B16-A732-02E8D1F3DD54}: ILuSeamless, asked of the filter.
DEFINE_GUID(IID_ILuSeamless, 0xb001f3d4, 0x0bda, 0x4b16, 0xa7, 0x32, 0x02, 0xe8, 0xd1, 0xf3, 0xdd,
            0x54);

// Length and fade-out of the arranged piece, and the playlist's meta-information. Before
// IFileSourceFilter::Load the two setters only store their values, which Load applies when they
// are above 0; afterwards they act on the loaded piece and fail with E_FAIL while the output
// pin is connected.
MIDL_INTERFACE("B001F3D4-0BDA-4B16-A732-02E8D1F3DD54")
ILuSeamless : public IUnknown {
  public:
    // Length of the piece in 100 ns units. Once loaded the piece is arranged anew for it and goes
    // on from the current position: E_INVALIDARG for a negative length, E_FAIL when the playlist
    // cannot fill it or it ends at or before the current position (unless that is 0). A refused
    // length changes nothing.
    virtual HRESULT STDMETHODCALLTYPE SetRequestedDuration(REFERENCE_TIME duration) = 0;
    // Length of the linear fade-out at the end of the piece, in 100 ns units; 0 fades nothing.
    virtual HRESULT STDMETHODCALLTYPE SetFadingDuration(REFERENCE_TIME fadingDuration) = 0;
    // The meta-information entry named key. count receives the value's length in bytes plus one
    // (S_OK), or 0 when the playlist has no such entry or an empty one (S_FALSE); the value is
    // copied with its NUL when buffer holds bufferSize bytes enough for it. Ask with a null
    // buffer for the size, then with a buffer of that size. E_FAIL before a playlist is loaded.
    virtual HRESULT STDMETHODCALLTYPE GetMetaInfo(const char* key, char* buffer, LONG bufferSize,
                                                  LONG* count) = 0;
};

#ifdef __CRT_UUID_DECL
__CRT_UUID_DECL(ILuSeamless, 0xb001f3d4, 0x0bda, 0x4b16, 0xa7, 0x32, 0x02, 0xe8, 0xd1, 0xf3, 0xdd,
                0x54)
#endif
