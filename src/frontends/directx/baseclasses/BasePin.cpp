/*
 * Makes, holds and undoes one end of a pin connection, and answers queries about it. Connect
 * passes to AgreeMediaType, which tries one complete type or lets TryMediaTypes go through the
 * types each side offers; AttemptConnection carries out every try. Derived pins take part through
 * CheckConnect, CheckMediaType, SetMediaType, CompleteConnect and BreakConnect. Connections change
 * only while the filter is stopped and with m_pLock held.
 */
#include "BasePin.h"

#include <cwchar>
#include <new>

#include "EnumMediaTypes.h"

CBasePin::CBasePin(CBaseFilter* filter, CCritSec* lock, const wchar_t* pinName,
                   PIN_DIRECTION direction)
    : CUnknown(nullptr), m_pName(pinName), m_dir(direction), m_pLock(lock), m_pFilter(filter) {}

CBasePin::~CBasePin() {
    // Only the peer reference is dropped here. What a derived class acquired in its hooks it must
    // release in its own destructor, as CBaseOutputPin does, since its part is already gone.
    if (m_Connected != nullptr) {
        m_Connected->Release();
    }
}

HRESULT CBasePin::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(iid, IID_IPin)) {
        return GetInterface(static_cast<IPin*>(this), object);
    }
    if (IsEqualIID(iid, IID_IQualityControl)) {
        return GetInterface(static_cast<IQualityControl*>(this), object);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

// A pin has no lifetime of its own: references to it count on the filter, so a peer that holds the
// pin keeps the whole filter alive. For the same reason the pin does not count its own pointer to
// the filter, which would keep the filter from ever going.
ULONG CBasePin::NonDelegatingAddRef() {
    return m_pFilter->AddRef();
}

ULONG CBasePin::NonDelegatingRelease() {
    return m_pFilter->Release();
}

STDMETHODIMP CBasePin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* type) {
    if (receivePin == nullptr) {
        return E_POINTER;
    }
    CAutoLock lock(m_pLock);  // no state change while the connection is made
    if (m_Connected != nullptr) {
        return VFW_E_ALREADY_CONNECTED;
    }
    if (!IsStopped()) {
        return VFW_E_NOT_STOPPED;
    }
    return AgreeMediaType(receivePin, type);
}

HRESULT CBasePin::AgreeMediaType(IPin* receivePin, const AM_MEDIA_TYPE* partial) {
    // A fully specified type leaves no choice, so it is the only one tried. A null or partial type
    // opens the search below.
    if (partial != nullptr && !CMediaType(*partial).IsPartiallySpecified()) {
        return AttemptConnection(receivePin, partial);
    }
    // This pin's own types first, which describe its data exactly, then the peer's.
    HRESULT result = VFW_E_NO_ACCEPTABLE_TYPES;
    IPin* const offering[] = {this, receivePin};
    for (IPin* pin : offering) {
        IEnumMediaTypes* types = nullptr;
        if (SUCCEEDED(pin->EnumMediaTypes(&types))) {
            HRESULT hr = TryMediaTypes(receivePin, partial, types);
            types->Release();
            if (SUCCEEDED(hr)) {
                return S_OK;
            }
            // A specific error outranks the general one. If this pin's types fail with
            // VFW_E_TYPE_NOT_ACCEPTED and the peer offers none that match, the caller still gets
            // VFW_E_TYPE_NOT_ACCEPTED.
            if (hr != VFW_E_NO_ACCEPTABLE_TYPES) {
                result = hr;
            }
        }
    }
    return result;
}

// Returns S_OK at the first type that connects, otherwise the error of the last attempt, or
// VFW_E_NO_ACCEPTABLE_TYPES if no type came to an attempt.
HRESULT CBasePin::TryMediaTypes(IPin* receivePin, const AM_MEDIA_TYPE* partial,
                                IEnumMediaTypes* types) {
    HRESULT result = VFW_E_NO_ACCEPTABLE_TYPES;
    if (FAILED(types->Reset())) {
        return result;
    }
    for (;;) {
        AM_MEDIA_TYPE* candidate = nullptr;
        ULONG fetched = 0;
        // An enumerator error ends the search just as the end of the list does.
        if (types->Next(1, &candidate, &fetched) != S_OK || fetched != 1 || candidate == nullptr) {
            return result;
        }
        const CMediaType offered(*candidate);
        // The enumerator's block is freed before the attempt, so none of the exits below has to do
        // it.
        DeleteMediaType(candidate);
        if (partial == nullptr || offered.MatchesPartial(*partial)) {
            HRESULT hr = AttemptConnection(receivePin, &offered);
            if (SUCCEEDED(hr)) {
                return S_OK;
            }
            result = hr;
        }
    }
}

HRESULT CBasePin::AttemptConnection(IPin* receivePin, const AM_MEDIA_TYPE* type) {
    const CMediaType proposed(*type);
    HRESULT hr = CheckConnect(receivePin);
    if (SUCCEEDED(hr)) {
        hr = CheckMediaType(&proposed);
        // S_FALSE would pass the SUCCEEDED tests that follow, so a refusal is turned into a real
        // failure.
        if (hr == S_FALSE) {
            hr = VFW_E_TYPE_NOT_ACCEPTED;
        }
    }
    if (SUCCEEDED(hr)) {
        hr = SetMediaType(&proposed);
    }
    if (SUCCEEDED(hr)) {
        // The connection is recorded before the peer is asked, so a peer that calls ConnectedTo or
        // ConnectionMediaType from inside ReceiveConnection already gets an answer.
        m_Connected = receivePin;
        m_Connected->AddRef();
        hr = receivePin->ReceiveConnection(this, &proposed);
        if (SUCCEEDED(hr)) {
            hr = CompleteConnect(receivePin);
            if (SUCCEEDED(hr)) {
                return S_OK;
            }
            // The peer has accepted by now and must be told to undo its end; if ReceiveConnection
            // itself failed, there is nothing to undo there.
            receivePin->Disconnect();
        }
        m_Connected->Release();
        m_Connected = nullptr;
    }
    // Every failure ends here, even one in CheckConnect, so an override must cope with a
    // connection that was built partly or not at all.
    BreakConnect();
    return hr;
}

// Undoes this end only; the peer needs its own Disconnect. S_FALSE reports that there was no
// connection.
STDMETHODIMP CBasePin::Disconnect() {
    CAutoLock lock(m_pLock);  // no state change while the connection is undone
    if (!IsStopped()) {
        return VFW_E_NOT_STOPPED;
    }
    if (m_Connected == nullptr) {
        return S_FALSE;
    }
    // m_Connected is still set during this call, but already null when AttemptConnection calls
    // BreakConnect, so an override cannot rely on it.
    BreakConnect();
    m_Connected->Release();
    m_Connected = nullptr;
    return S_OK;
}

STDMETHODIMP CBasePin::ConnectedTo(IPin** pin) {
    if (pin == nullptr) {
        return E_POINTER;
    }
    CAutoLock lock(m_pLock);  // the connection
    *pin = m_Connected;
    if (m_Connected == nullptr) {
        return VFW_E_NOT_CONNECTED;
    }
    // The caller receives its own reference and must release it.
    m_Connected->AddRef();
    return S_OK;
}

STDMETHODIMP CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* type) {
    if (type == nullptr) {
        return E_POINTER;
    }
    CAutoLock lock(m_pLock);  // the connection and its media type
    // m_Connected decides, not m_mt, which may still hold the type of a failed attempt or an
    // earlier connection.
    if (m_Connected == nullptr) {
        const CMediaType none;
        *static_cast<AM_MEDIA_TYPE*>(type) = none;
        return VFW_E_NOT_CONNECTED;
    }
    return CopyMediaType(type, &m_mt);
}

STDMETHODIMP CBasePin::QueryPinInfo(PIN_INFO* info) {
    if (info == nullptr) {
        return E_POINTER;
    }
    info->pFilter = m_pFilter;
    // The caller must release the filter returned in the structure.
    m_pFilter->AddRef();
    const std::size_t capacity = sizeof(info->achName) / sizeof(info->achName[0]);
    std::wcsncpy(info->achName, m_pName.c_str(), capacity - 1);
    info->achName[capacity - 1] = L'\0';
    info->dir = m_dir;
    return S_OK;
}

STDMETHODIMP CBasePin::QueryDirection(PIN_DIRECTION* direction) {
    if (direction == nullptr) {
        return E_POINTER;
    }
    *direction = m_dir;
    return S_OK;
}

STDMETHODIMP CBasePin::QueryId(LPWSTR* id) {
    if (id == nullptr) {
        return E_POINTER;
    }
    // The size includes the terminator: a name of 6 characters takes 7 * 2 = 14 bytes with the
    // 2-byte wchar_t of Windows. The caller frees the block with CoTaskMemFree, hence
    // CoTaskMemAlloc.
    const std::size_t bytes = (m_pName.size() + 1) * sizeof(wchar_t);
    *id = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (*id == nullptr) {
        return E_OUTOFMEMORY;
    }
    std::wmemcpy(*id, m_pName.c_str(), m_pName.size() + 1);
    return S_OK;
}

STDMETHODIMP CBasePin::QueryAccept(const AM_MEDIA_TYPE* type) {
    if (type == nullptr) {
        return E_POINTER;
    }
    const CMediaType proposed(*type);
    // Any answer but S_OK, errors included, is reported as a plain no.
    return CheckMediaType(&proposed) == S_OK ? S_OK : S_FALSE;
}

STDMETHODIMP CBasePin::EnumMediaTypes(IEnumMediaTypes** types) {
    if (types == nullptr) {
        return E_POINTER;
    }
    auto* enumerator = new (std::nothrow) CEnumMediaTypes(this, 0);
    if (enumerator == nullptr) {
        *types = nullptr;
        return E_OUTOFMEMORY;
    }
    return enumerator->NonDelegatingQueryInterface(IID_IEnumMediaTypes,
                                                   reinterpret_cast<void**>(types));
}

STDMETHODIMP CBasePin::QueryInternalConnections(IPin**, ULONG*) {
    return E_NOTIMPL;
}

STDMETHODIMP CBasePin::Notify(IBaseFilter* sender, Quality quality) {
    // Quality messages go on to the sink given to SetSink, and are declined while there is none.
    return m_pQSink != nullptr ? m_pQSink->Notify(sender, quality) : E_NOTIMPL;
}

STDMETHODIMP CBasePin::SetSink(IQualityControl* sink) {
    // No reference is taken, so the sink must stay alive until it is replaced or cleared with
    // null.
    m_pQSink = sink;
    return S_OK;
}

HRESULT CBasePin::SetMediaType(const CMediaType* type) {
    return m_mt.Set(*type);
}

HRESULT CBasePin::CheckConnect(IPin* pin) {
    // Starting from our own direction means that a peer that reports success without writing a
    // direction is refused, like one that faces the same way.
    PIN_DIRECTION peer = m_dir;
    HRESULT hr = pin->QueryDirection(&peer);
    if (FAILED(hr)) {
        return hr;
    }
    return peer == m_dir ? VFW_E_INVALID_DIRECTION : S_OK;
}
