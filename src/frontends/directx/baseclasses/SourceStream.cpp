#include "SourceStream.h"

#include "Source.h"

CSourceStream::CSourceStream(HRESULT* result, CSource* filter, const wchar_t* pinName)
    : CBaseOutputPin(filter, filter->StateLock(), pinName), sourceFilter(filter) {
    HRESULT hr = filter->AddPin(this);
    if (FAILED(hr)) {
        *result = hr;
    }
}

CSourceStream::~CSourceStream() {
    sourceFilter->RemovePin(this);
}

HRESULT CSourceStream::Active() {
    CAutoLock lock(m_pLock);  // the filter state does not change under us
    if (m_pFilter->IsActive()) {
        return S_FALSE;
    }
    if (!IsConnected()) {
        return S_OK;
    }
    HRESULT hr = CBaseOutputPin::Active();
    if (FAILED(hr)) {
        return hr;
    }
    if (!Create()) {
        return E_FAIL;
    }
    hr = Init();
    if (SUCCEEDED(hr)) {
        hr = Pause();
    }
    if (FAILED(hr)) {
        // A thread that did not start streaming is ended, so that the next start can create one.
        Exit();
        Close();
    }
    return hr;
}

HRESULT CSourceStream::Inactive() {
    CAutoLock lock(m_pLock);  // the filter state does not change under us
    if (!IsConnected()) {
        return S_OK;
    }
    // Decommitting first wakes a thread that waits for a buffer.
    HRESULT hr = CBaseOutputPin::Inactive();
    if (ThreadExists()) {
        // Stopped from inside a call of the thread itself, such as the destruction of a graph
        // whose last reference a renderer or the filter's own event held there: the thread ends
        // by itself once that call returns, and the pin stays until it has.
        if (OnWorkerThread()) {
            HoldUntilEnded(static_cast<IPin*>(this));
        }
        Stop();
        Exit();
        Close();
    }
    return hr;
}

void CSourceStream::EndStreaming() {
    CAutoLock lock(m_pLock);  // the filter neither starts nor ends the thread meanwhile
    if (!ThreadExists()) {
        return;
    }
    // The flush frees a thread that a paused peer holds in Receive; the decommit one that
    // waits for a buffer.
    DeliverBeginFlush();
    CBaseOutputPin::Inactive();
    Stop();
    Exit();
    Close();
    DeliverEndFlush();
}

DWORD CSourceStream::ThreadProc() {
    DWORD command = 0;
    do {
        command = GetRequest();
        if (command != CMD_INIT) {
            Reply(static_cast<DWORD>(E_UNEXPECTED));
        }
    } while (command != CMD_INIT);

    HRESULT hr = OnThreadCreate();
    if (FAILED(hr)) {
        OnThreadDestroy();
        Reply(static_cast<DWORD>(hr));
        return 1;
    }
    Reply(S_OK);

    do {
        command = GetRequest();
        switch (command) {
            case CMD_EXIT:
            case CMD_STOP:
                Reply(S_OK);
                break;
            case CMD_PAUSE:
            case CMD_RUN:
                Reply(S_OK);
                DoBufferProcessingLoop();
                break;
            default:
                Reply(static_cast<DWORD>(E_NOTIMPL));
                break;
        }
    } while (command != CMD_EXIT);

    OnThreadDestroy();
    return 0;
}

HRESULT CSourceStream::DoBufferProcessingLoop() {
    const HRESULT started = OnThreadStartPlay();
    if (FAILED(started)) {
        DeliverEndOfStream();
        m_pFilter->NotifyEvent(EC_ERRORABORT, started, 0);
        return started;
    }
    DWORD command = 0;
    do {
        while (!CheckRequest(&command)) {
            IMediaSample* sample = nullptr;
            if (FAILED(GetDeliveryBuffer(&sample, nullptr, nullptr, 0))) {
                Sleep(1);
                continue;
            }
            HRESULT hr = FillBuffer(sample);
            if (hr == S_OK) {
                hr = Deliver(sample);
                sample->Release();
                // The peer refused the sample: it is stopping or flushing.
                if (hr != S_OK) {
                    return S_OK;
                }
            } else if (hr == S_FALSE) {
                sample->Release();
                DeliverEndOfStream();
                return S_OK;
            } else {
                sample->Release();
                DeliverEndOfStream();
                m_pFilter->NotifyEvent(EC_ERRORABORT, hr, 0);
                return hr;
            }
        }
        // A run or pause request while streaming changes nothing; a stop ends the loop and is
        // answered by ThreadProc.
        if (command == CMD_RUN || command == CMD_PAUSE) {
            Reply(S_OK);
        } else if (command != CMD_STOP) {
            Reply(static_cast<DWORD>(E_UNEXPECTED));
        }
    } while (command != CMD_STOP);
    return S_FALSE;
}
