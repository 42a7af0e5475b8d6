#pragma once
// A named critical section and a scope that holds it.

#include "DirectShow.h"

class CCritSec {
  public:
    explicit CCritSec(const char* lockName) : name(lockName) {
        InitializeCriticalSection(&section);
    }
    ~CCritSec() { DeleteCriticalSection(&section); }
    CCritSec(const CCritSec&) = delete;
    CCritSec& operator=(const CCritSec&) = delete;

    void Lock() { EnterCriticalSection(&section); }
    void Unlock() { LeaveCriticalSection(&section); }

  private:
    CRITICAL_SECTION section;
    const char* const name;  // tells in a debugger which lock a thread waits for
};

class CAutoLock {
  public:
    explicit CAutoLock(CCritSec* held) : lock(held) { lock->Lock(); }
    ~CAutoLock() { lock->Unlock(); }
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;

  private:
    CCritSec* const lock;
};
