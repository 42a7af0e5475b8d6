#pragma once
// A worker thread with a command channel: one caller at a time sends a request and waits for
// the worker's reply; the worker can look for a pending request without waiting.

#include <atomic>

#include "CriticalSection.h"

class CAMThread {
  public:
    CAMThread();
    virtual ~CAMThread();
    CAMThread(const CAMThread&) = delete;
    CAMThread& operator=(const CAMThread&) = delete;

    // Starts the worker; false when it already exists or cannot be started.
    bool Create();
    // Sends request and returns the worker's reply.
    DWORD CallWorker(DWORD request);
    // Waits for the worker to end and forgets it.
    void Close();
    bool ThreadExists() const { return thread != nullptr; }

  protected:
    // Worker side: waits for the next request.
    DWORD GetRequest();
    // Worker side: true with the pending request, which stays pending until the reply.
    bool CheckRequest(DWORD* request);
    void Reply(DWORD result);

    virtual DWORD ThreadProc() = 0;

  private:
    static DWORD WINAPI InitialThreadProc(void* self);

    HANDLE thread = nullptr;
    HANDLE requestEvent;  // manual reset: set from a request until its reply
    // The same, for the worker's look between two samples: a wait on the event, even one that
    // does not block, costs a round trip to the kernel (under Wine, to its server).
    std::atomic<bool> requestPending{false};
    HANDLE replyEvent;  // auto reset
    DWORD requestParameter = 0;
    DWORD replyValue = 0;
    CCritSec accessLock{"CAMThread.accessLock"};  // one request in flight
};
