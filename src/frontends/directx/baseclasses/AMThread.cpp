#include "AMThread.h"

CAMThread::CAMThread()
    : requestEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      replyEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

CAMThread::~CAMThread() {
    Close();
    if (requestEvent != nullptr) {
        CloseHandle(requestEvent);
    }
    if (replyEvent != nullptr) {
        CloseHandle(replyEvent);
    }
}

bool CAMThread::Create() {
    CAutoLock lock(&accessLock);  // the thread handle
    if (thread != nullptr || requestEvent == nullptr || replyEvent == nullptr) {
        return false;
    }
    thread = CreateThread(nullptr, 0, InitialThreadProc, this, 0, nullptr);
    return thread != nullptr;
}

DWORD CAMThread::CallWorker(DWORD request) {
    CAutoLock lock(&accessLock);  // the request and its reply belong to one caller
    if (thread == nullptr) {
        return static_cast<DWORD>(E_FAIL);
    }
    requestParameter = request;
    requestPending = true;
    SetEvent(requestEvent);
    // A worker that has ended will never reply.
    HANDLE waits[] = {replyEvent, thread};
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
        requestPending = false;
        ResetEvent(requestEvent);
        return static_cast<DWORD>(E_FAIL);
    }
    return replyValue;
}

void CAMThread::Close() {
    HANDLE ending = nullptr;
    {
        CAutoLock lock(&accessLock);  // the thread handle
        ending = thread;
        thread = nullptr;
    }
    if (ending != nullptr) {
        WaitForSingleObject(ending, INFINITE);
        CloseHandle(ending);
    }
}

DWORD CAMThread::GetRequest() {
    WaitForSingleObject(requestEvent, INFINITE);
    return requestParameter;
}

bool CAMThread::CheckRequest(DWORD* request) {
    if (!requestPending) {
        return false;
    }
    *request = requestParameter;
    return true;
}

void CAMThread::Reply(DWORD result) {
    replyValue = result;
    requestPending = false;
    ResetEvent(requestEvent);
    SetEvent(replyEvent);
}

DWORD WINAPI CAMThread::InitialThreadProc(void* self) {
    // The worker calls COM objects of the graph: the allocator and the peer's pins.
    HRESULT initialised = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    DWORD result = static_cast<CAMThread*>(self)->ThreadProc();
    if (SUCCEEDED(initialised)) {
        CoUninitialize();
    }
    return result;
}
