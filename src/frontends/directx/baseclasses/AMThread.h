#pragma once
// A worker thread with a command channel: one caller at a time sends a request and waits for
// the worker's reply; the worker can look for a pending request without waiting. The worker may
// be sent requests from its own thread, from inside a call it makes: a host or a graph that
// stops its filter there.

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
    // Sends request and returns the worker's reply. Sent from the worker's own thread, the
    // request waits for the worker to take it when it is back in its loop, after those it sent
    // itself before; the call returns S_OK at once, as the worker cannot reply to itself.
    DWORD CallWorker(DWORD request);
    // Waits for the worker to end and forgets it. On the worker's own thread, once it has been
    // sent its exit, it forgets it at once: the worker ends by itself when it has taken it.
    void Close();
    bool ThreadExists() const { return thread != nullptr; }

  protected:
    // True on the worker's own thread.
    bool OnWorkerThread();
    // On the worker's own thread: holds a reference to object until the worker has left, so
    // that whoever releases it meanwhile does not free it under the worker's feet.
    void HoldUntilEnded(IUnknown* object);

    // Worker side: waits for the next request.
    DWORD GetRequest();
    // Worker side: true with the pending request, which stays pending until the reply.
    bool CheckRequest(DWORD* request);
    void Reply(DWORD result);

    virtual DWORD ThreadProc() = 0;

  private:
    static DWORD WINAPI InitialThreadProc(void* self);

    HANDLE thread = nullptr;
    DWORD threadId = 0;
    HANDLE requestEvent;  // manual reset: set from a request until its reply
    // The same, for the worker's look between two samples: a wait on the event, even one that
    // does not block, costs a round trip to the kernel (under Wine, to its server).
    std::atomic<bool> requestPending{false};
    HANDLE replyEvent;  // auto reset
    DWORD requestParameter = 0;
    DWORD replyValue = 0;
    CCritSec accessLock{"CAMThread.accessLock"};  // one request in flight
};
