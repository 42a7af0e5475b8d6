/*
 * Guards the list of output pins with the filter's state lock. The list holds plain pointers: it
 * neither counts nor deletes the streams.
 */
#include "Source.h"

#include <algorithm>
#include <new>

#include "SourceStream.h"

// The lock member is constructed after the base, whose constructor may therefore store this
// pointer but not lock it yet.
CSource::CSource(IUnknown* outer, REFCLSID clsid) : CBaseFilter(outer, &m_cStateLock, clsid) {}

int CSource::GetPinCount() {
    CAutoLock lock(&m_cStateLock);  // the pin list
    return static_cast<int>(m_paStreams.size());
}

CBasePin* CSource::GetPin(int index) {
    CAutoLock lock(&m_cStateLock);  // the pin list
    // A caller that does not hold the state lock may bring an index that is stale by now.
    if (index < 0 || index >= static_cast<int>(m_paStreams.size())) {
        return nullptr;
    }
    return m_paStreams[static_cast<std::size_t>(index)];
}

HRESULT CSource::AddPin(CSourceStream* pin) {
    CAutoLock lock(&m_cStateLock);  // the pin list
    try {
        m_paStreams.push_back(pin);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

void CSource::RemovePin(CSourceStream* pin) {
    CAutoLock lock(&m_cStateLock);  // the pin list
    m_paStreams.erase(std::remove(m_paStreams.begin(), m_paStreams.end(), pin), m_paStreams.end());
}
