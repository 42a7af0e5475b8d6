#pragma once
// IPin and IQualityControl of a pin that lives as long as its filter: connection with media-type
// negotiation over both pins' enumerators, and the hooks a pin kind overrides.

#include <string>

#include "BaseFilter.h"
#include "MediaType.h"

class CBasePin : public CUnknown, public IPin, public IQualityControl {
  public:
    // lock: the filter's state lock, which also guards the connection.
    CBasePin(CBaseFilter* filter, CCritSec* lock, const wchar_t* pinName, PIN_DIRECTION direction);
    ~CBasePin() override;

    // The pin's references are its filter's.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        return NonDelegatingQueryInterface(iid, object);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return NonDelegatingAddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return NonDelegatingRelease(); }
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
    ULONG NonDelegatingAddRef() override;
    ULONG NonDelegatingRelease() override;

    // IPin
    STDMETHODIMP Connect(IPin* receivePin, const AM_MEDIA_TYPE* type) override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP ConnectedTo(IPin** pin) override;
    STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* type) override;
    STDMETHODIMP QueryPinInfo(PIN_INFO* info) override;
    STDMETHODIMP QueryDirection(PIN_DIRECTION* direction) override;
    STDMETHODIMP QueryId(LPWSTR* id) override;
    STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE* type) override;
    STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** types) override;
    STDMETHODIMP QueryInternalConnections(IPin** pins, ULONG* count) override;
    // IQualityControl
    STDMETHODIMP Notify(IBaseFilter* sender, Quality quality) override;
    STDMETHODIMP SetSink(IQualityControl* sink) override;

    // The filter leaves and enters the stopped state, or starts running.
    virtual HRESULT Active() { return S_OK; }
    virtual HRESULT Inactive() { return S_OK; }
    virtual HRESULT Run(REFERENCE_TIME) { return S_OK; }

    // S_OK accepts the type for a connection.
    virtual HRESULT CheckMediaType(const CMediaType* type) = 0;
    virtual HRESULT SetMediaType(const CMediaType* type);
    // The peer suits this pin; called before any media type is tried.
    virtual HRESULT CheckConnect(IPin* pin);
    // Undoes CheckConnect and CompleteConnect.
    virtual HRESULT BreakConnect() { return S_OK; }
    // The peer has accepted the connection.
    virtual HRESULT CompleteConnect(IPin*) { return S_OK; }
    // The preferred media types, from position 0: S_OK, or VFW_S_NO_MORE_ITEMS past the last.
    virtual HRESULT GetMediaType(int position, CMediaType* type) = 0;

    bool IsConnected() const { return m_Connected != nullptr; }
    const std::wstring& Name() const { return m_pName; }

  protected:
    bool IsStopped() const { return m_pFilter->IsStopped(); }

    const std::wstring m_pName;
    IPin* m_Connected = nullptr;
    const PIN_DIRECTION m_dir;
    CCritSec* const m_pLock;
    CBaseFilter* const m_pFilter;
    CMediaType m_mt;
    IQualityControl* m_pQSink = nullptr;  // not counted, as the sink outlives its sources

  private:
    HRESULT AgreeMediaType(IPin* receivePin, const AM_MEDIA_TYPE* partial);
    HRESULT TryMediaTypes(IPin* receivePin, const AM_MEDIA_TYPE* partial, IEnumMediaTypes* types);
    HRESULT AttemptConnection(IPin* receivePin, const AM_MEDIA_TYPE* type);
};
