/*
 * Moves a filter's pins through the stopped, paused and running states and keeps the clock, graph
 * and event sink the filter works with. Stop, Pause and Run walk the derived filter's pins through
 * GetPinCount and GetPin under m_pLock and call Inactive, Active or Run on the connected ones.
 * JoinFilterGraph stores the graph's event sink, which NotifyEvent later uses from any thread. The
 * sink has a lock of its own, so sending an event does not wait for a state change in progress.
 */
#include "BaseFilter.h"

#include <cwchar>
#include <new>

#include "BasePin.h"
#include "EnumPins.h"

CBaseFilter::CBaseFilter(IUnknown* outer, CCritSec* stateLock, REFCLSID clsid)
    : CUnknown(outer), m_pLock(stateLock), m_clsid(clsid) {}

// The clock is the one interface held with a counted reference; the graph and its sink are
// borrowed and must not be released here.
CBaseFilter::~CBaseFilter() {
    if (m_pClock != nullptr) {
        m_pClock->Release();
    }
}

HRESULT CBaseFilter::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    // IBaseFilter derives from IMediaFilter, and that from IPersist, so one pointer serves all
    // three. IAMovieSetup is a separate base and needs its own cast to reach the right vtable.
    if (IsEqualIID(iid, IID_IBaseFilter) || IsEqualIID(iid, IID_IMediaFilter) ||
        IsEqualIID(iid, IID_IPersist)) {
        return GetInterface(static_cast<IBaseFilter*>(this), object);
    }
    if (IsEqualIID(iid, IID_IAMovieSetup)) {
        return GetInterface(static_cast<IAMovieSetup*>(this), object);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

STDMETHODIMP CBaseFilter::GetClassID(CLSID* clsid) {
    if (clsid == nullptr) {
        return E_POINTER;
    }
    *clsid = m_clsid;
    return S_OK;
}

// A failing pin does not end the walk: the remaining pins must still be made inactive. The first
// failure is returned, yet the state becomes State_Stopped regardless, so a second Stop touches no
// pin and returns S_OK.
STDMETHODIMP CBaseFilter::Stop() {
    CAutoLock lock(m_pLock);  // a state change walks the pin list
    HRESULT result = S_OK;
    if (m_State != State_Stopped) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin* pin = GetPin(i);
            // Unconnected pins are skipped, as they have nothing to stream with: a CBaseOutputPin
            // without an allocator would answer VFW_E_NO_ALLOCATOR and spoil the result.
            if (pin != nullptr && pin->IsConnected()) {
                HRESULT hr = pin->Inactive();
                if (FAILED(hr) && SUCCEEDED(result)) {
                    result = hr;
                }
            }
        }
    }
    m_State = State_Stopped;
    return result;
}

// Pins are activated only when coming from State_Stopped; from State_Running just the state
// changes. If a pin fails, its error is returned at once and the state remains State_Stopped.
STDMETHODIMP CBaseFilter::Pause() {
    CAutoLock lock(m_pLock);  // a state change walks the pin list
    if (m_State == State_Stopped) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin* pin = GetPin(i);
            if (pin != nullptr && pin->IsConnected()) {
                HRESULT hr = pin->Active();
                if (FAILED(hr)) {
                    return hr;
                }
            }
        }
    }
    m_State = State_Paused;
    return S_OK;
}

// From State_Stopped each connected pin first gets Active, through Pause, and then Run(start).
// Pause takes m_pLock again on the same thread. When the filter is already running, only m_tStart
// changes.
STDMETHODIMP CBaseFilter::Run(REFERENCE_TIME start) {
    CAutoLock lock(m_pLock);  // a state change walks the pin list
    m_tStart = start;
    if (m_State == State_Stopped) {
        HRESULT hr = Pause();
        if (FAILED(hr)) {
            return hr;
        }
    }
    if (m_State != State_Running) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin* pin = GetPin(i);
            if (pin != nullptr && pin->IsConnected()) {
                HRESULT hr = pin->Run(start);
                if (FAILED(hr)) {
                    return hr;
                }
            }
        }
    }
    m_State = State_Running;
    return S_OK;
}

// The timeout is ignored and the current state is returned at once.
STDMETHODIMP CBaseFilter::GetState(DWORD, FILTER_STATE* state) {
    if (state == nullptr) {
        return E_POINTER;
    }
    *state = m_State;
    return S_OK;
}

STDMETHODIMP CBaseFilter::SetSyncSource(IReferenceClock* clock) {
    CAutoLock lock(m_pLock);  // the clock belongs to the filter state
    // The new clock is counted before the old one is released. If the same clock is set again and
    // this filter holds its last reference, the count goes from 1 to 2 and back to 1 instead of
    // reaching 0. A null clock just drops the old one.
    if (clock != nullptr) {
        clock->AddRef();
    }
    if (m_pClock != nullptr) {
        m_pClock->Release();
    }
    m_pClock = clock;
    return S_OK;
}

STDMETHODIMP CBaseFilter::GetSyncSource(IReferenceClock** clock) {
    if (clock == nullptr) {
        return E_POINTER;
    }
    // Copying and counting happen under one lock, so SetSyncSource cannot release the clock in
    // between. Without a clock the caller gets null and S_OK.
    CAutoLock lock(m_pLock);  // the clock belongs to the filter state
    *clock = m_pClock;
    if (m_pClock != nullptr) {
        m_pClock->AddRef();
    }
    return S_OK;
}

STDMETHODIMP CBaseFilter::EnumPins(IEnumPins** pins) {
    if (pins == nullptr) {
        return E_POINTER;
    }
    auto* enumerator = new (std::nothrow) CEnumPins(this, 0);
    if (enumerator == nullptr) {
        *pins = nullptr;
        return E_OUTOFMEMORY;
    }
    return enumerator->NonDelegatingQueryInterface(IID_IEnumPins, reinterpret_cast<void**>(pins));
}

STDMETHODIMP CBaseFilter::FindPin(LPCWSTR id, IPin** pin) {
    if (id == nullptr || pin == nullptr) {
        return E_POINTER;
    }
    CAutoLock lock(m_pLock);  // the pin list must not change under the search
    // Pins are compared by name, and the lowest index wins if two share one.
    for (int i = 0; i < GetPinCount(); ++i) {
        CBasePin* candidate = GetPin(i);
        if (candidate != nullptr && candidate->Name() == id) {
            return GetInterface(static_cast<IPin*>(candidate), reinterpret_cast<void**>(pin));
        }
    }
    *pin = nullptr;
    return VFW_E_NOT_FOUND;
}

STDMETHODIMP CBaseFilter::QueryFilterInfo(FILTER_INFO* info) {
    if (info == nullptr) {
        return E_POINTER;
    }
    const std::size_t capacity = sizeof(info->achName) / sizeof(info->achName[0]);
    // A longer name is cut to capacity - 1 characters. wcsncpy writes no terminator when it cuts,
    // hence the explicit one.
    std::wcsncpy(info->achName, m_pName.c_str(), capacity - 1);
    info->achName[capacity - 1] = L'\0';
    info->pGraph = m_pGraph;
    if (m_pGraph != nullptr) {
        m_pGraph->AddRef();
    }
    return S_OK;
}

STDMETHODIMP CBaseFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
    CAutoLock lock(m_pLock);  // the graph belongs to the filter state
    m_pGraph = graph;
    IMediaEventSink* sink = nullptr;
    if (graph != nullptr &&
        SUCCEEDED(graph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink)))) {
        // The pointer is kept without its reference, since a counted one would form a cycle with
        // the graph that holds this filter. A null graph means the filter is leaving: both
        // pointers become null and NotifyEvent then returns E_NOTIMPL.
        sink->Release();
    }
    {
        CAutoLock sinking(&sinkLock);  // the streaming thread reads the sink for its events
        m_pSink = sink;
    }
    // The string may allocate, and no exception may cross a COM method.
    try {
        m_pName = name != nullptr ? name : L"";
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

STDMETHODIMP CBaseFilter::QueryVendorInfo(LPWSTR*) {
    return E_NOTIMPL;
}

// The filters of this layer carry no setup data of their own: the module registers them.
STDMETHODIMP CBaseFilter::Register() {
    // S_FALSE is a success code, so a caller testing for failure carries on.
    return S_FALSE;
}

STDMETHODIMP CBaseFilter::Unregister() {
    return S_FALSE;
}

HRESULT CBaseFilter::NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2) {
    IMediaEventSink* sink = nullptr;
    {
        // JoinFilterGraph replaces the sink under this lock, so a leaving graph waits until the
        // reference below is taken.
        CAutoLock sinking(&sinkLock);  // the graph may leave meanwhile
        sink = m_pSink;
        if (sink == nullptr) {
            return E_NOTIMPL;
        }
        // Held for the call, which is made without the lock: the graph may call back.
        sink->AddRef();
    }
    const HRESULT hr = sink->Notify(code, param1, param2);
    sink->Release();
    return hr;
}

bool CBaseFilter::IsActive() {
    CAutoLock lock(m_pLock);  // the filter state
    // Paused counts as active, because the pins are activated on the way from stopped to paused.
    return m_State != State_Stopped;
}

bool CBaseFilter::IsStopped() const {
    return m_State == State_Stopped;
}
