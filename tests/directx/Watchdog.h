#pragma once
// A test's time limit: the program ends when the test overruns it, so that a hang fails
// instead of waiting.

#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <thread>

class Watchdog {
  public:
    explicit Watchdog(DWORD milliseconds);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

  private:
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    std::thread watcher;
};
