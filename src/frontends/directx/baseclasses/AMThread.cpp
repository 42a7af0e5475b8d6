#include "AMThread.h"

#include <deque>
#include <new>

namespace {

// What belongs to the worker running on this thread alone: the requests it sent itself, in
// order, and what it holds until it has left. A worker forgotten from its own thread keeps them
// while a new worker of the same object starts.
struct OwnRequests {
    std::deque<DWORD> pending;
    IUnknown* held = nullptr;
};

thread_local OwnRequests* ownRequests = nullptr;

}  // namespace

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
    thread = CreateThread(nullptr, 0, InitialThreadProc, this, 0, &threadId);
    return thread != nullptr;
}

DWORD CAMThread::CallWorker(DWORD request) {
    CAutoLock lock(&accessLock);  // the request and its reply belong to one caller
    if (thread == nullptr) {
        return static_cast<DWORD>(E_FAIL);
    }
    if (GetCurrentThreadId() == threadId) {
        try {
            ownRequests->pending.push_back(request);
        } catch (const std::bad_alloc&) {
            return static_cast<DWORD>(E_OUTOFMEMORY);
        }
        return S_OK;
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
        const bool own = GetCurrentThreadId() == threadId;
        thread = nullptr;
        threadId = 0;
        if (ending == nullptr) {
            return;
        }
        if (own) {
            CloseHandle(ending);
            return;
        }
    }
    WaitForSingleObject(ending, INFINITE);
    CloseHandle(ending);
}

bool CAMThread::OnWorkerThread() {
    CAutoLock lock(&accessLock);  // the thread's identity
    return thread != nullptr && GetCurrentThreadId() == threadId;
}

void CAMThread::HoldUntilEnded(IUnknown* object) {
    if (ownRequests->held == nullptr) {
        object->AddRef();
        ownRequests->held = object;
    }
}

DWORD CAMThread::GetRequest() {
    if (!ownRequests->pending.empty()) {
        return ownRequests->pending.front();
    }
    WaitForSingleObject(requestEvent, INFINITE);
    return requestParameter;
}

bool CAMThread::CheckRequest(DWORD* request) {
    if (!ownRequests->pending.empty()) {
        *request = ownRequests->pending.front();
        return true;
    }
    if (!requestPending) {
        return false;
    }
    *request = requestParameter;
    return true;
}

void CAMThread::Reply(DWORD result) {
    // The worker's own requests are taken first, and no one waits for their replies.
    if (!ownRequests->pending.empty()) {
        ownRequests->pending.pop_front();
        return;
    }
    replyValue = result;
    requestPending = false;
    ResetEvent(requestEvent);
    SetEvent(replyEvent);
}

DWORD WINAPI CAMThread::InitialThreadProc(void* self) {
    // The module stays loaded until the worker has left its code, even when what the worker
    // releases last is the module's last object.
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                       reinterpret_cast<LPCWSTR>(&InitialThreadProc), &module);
    DWORD result = 0;
    {
        // Gone before the thread exits, which destroys nothing on the way.
        OwnRequests own;
        ownRequests = &own;
        // The worker calls COM objects of the graph: the allocator and the peer's pins.
        HRESULT initialised = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        result = static_cast<CAMThread*>(self)->ThreadProc();
        // The object may go with this release: nothing of it is used after.
        if (own.held != nullptr) {
            own.held->Release();
        }
        if (SUCCEEDED(initialised)) {
            CoUninitialize();
        }
        ownRequests = nullptr;
    }
    if (module != nullptr) {
        FreeLibraryAndExitThread(module, result);
    }
    return result;
}
