#pragma once
// The source filter: loads one playlist document through IFileSourceFilter into its single
// output pin, which is also the engine, and takes the piece's length and fade-out through
// ILuSeamless.

#include <string>

#include "ILuSeamless.h"
#include "Source.h"

class CLuSeamlessStream;

class CLuSeamless : public CSource,
                    public IFileSourceFilter,
                    public IAMFilterMiscFlags,
                    public ILuSeamless {
  public:
    // The creation function of the module's factory template.
    static CUnknown* CreateInstance(IUnknown* outer, HRESULT* result);
    ~CLuSeamless() override;

    DELEGATING_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // IFileSourceFilter
    STDMETHODIMP Load(LPCOLESTR fileName, const AM_MEDIA_TYPE* type) override;
    STDMETHODIMP GetCurFile(LPOLESTR* fileName, AM_MEDIA_TYPE* type) override;
    // IAMFilterMiscFlags
    STDMETHODIMP_(ULONG) GetMiscFlags() override;
    // ILuSeamless
    STDMETHODIMP SetRequestedDuration(REFERENCE_TIME duration) override;
    STDMETHODIMP SetFadingDuration(REFERENCE_TIME fadingDuration) override;
    STDMETHODIMP GetMetaInfo(const char* key, char* buffer, LONG bufferSize, LONG* count) override;

  private:
    explicit CLuSeamless(IUnknown* outer);
    // Disconnects and destroys the pin, if there is one.
    void ReleaseOutputPin();

    std::wstring fileName;
    REFERENCE_TIME presetDuration = 0;
    REFERENCE_TIME presetFadingDuration = 0;
    CLuSeamlessStream* outputPin = nullptr;
};
