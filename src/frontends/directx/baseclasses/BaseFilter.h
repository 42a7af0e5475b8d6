#pragma once
// IBaseFilter (with IMediaFilter and IPersist) and IAMovieSetup over a list of pins that the
// derived filter keeps: the filter state, the clock, the graph it belongs to and its events.

#include <string>

#include "CriticalSection.h"
#include "Unknown.h"

class CBasePin;

class CBaseFilter : public CUnknown, public IBaseFilter, public IAMovieSetup {
  public:
    // stateLock guards the filter state and the pin list; it is the derived filter's and is
    // not used before the filter is constructed.
    CBaseFilter(IUnknown* outer, CCritSec* stateLock, REFCLSID clsid);
    ~CBaseFilter() override;

    DELEGATING_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

    virtual int GetPinCount() = 0;
    // The pin at index, or null; no reference is counted.
    virtual CBasePin* GetPin(int index) = 0;

    // IPersist
    STDMETHODIMP GetClassID(CLSID* clsid) override;
    // IMediaFilter
    STDMETHODIMP Stop() override;
    STDMETHODIMP Pause() override;
    STDMETHODIMP Run(REFERENCE_TIME start) override;
    STDMETHODIMP GetState(DWORD timeout, FILTER_STATE* state) override;
    STDMETHODIMP SetSyncSource(IReferenceClock* clock) override;
    STDMETHODIMP GetSyncSource(IReferenceClock** clock) override;
    // IBaseFilter
    STDMETHODIMP EnumPins(IEnumPins** pins) override;
    STDMETHODIMP FindPin(LPCWSTR id, IPin** pin) override;
    STDMETHODIMP QueryFilterInfo(FILTER_INFO* info) override;
    STDMETHODIMP JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
    STDMETHODIMP QueryVendorInfo(LPWSTR* vendorInfo) override;
    // IAMovieSetup
    STDMETHODIMP Register() override;
    STDMETHODIMP Unregister() override;

    // Passes an event to the graph the filter belongs to.
    HRESULT NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2);
    bool IsActive();
    bool IsStopped() const;
    CCritSec* StateLock() const { return m_pLock; }

  protected:
    FILTER_STATE m_State = State_Stopped;
    IReferenceClock* m_pClock = nullptr;
    REFERENCE_TIME m_tStart = 0;
    CCritSec* const m_pLock;

  private:
    const CLSID m_clsid;
    // The graph holds the filter, so neither the graph nor its event sink is counted here.
    IFilterGraph* m_pGraph = nullptr;
    IMediaEventSink* m_pSink = nullptr;
    // Guards m_pSink. Not the state lock: the streaming thread sends events while a host
    // thread holds that lock and waits for the thread to stop.
    CCritSec sinkLock{"CBaseFilter.sinkLock"};
    std::wstring m_pName;
};
