/*
 * Runs a thread that ends the process with exit code 3 unless the destructor sets done before the
 * limit.
 */
#include "Watchdog.h"

#include <chrono>
#include <cstdio>

Watchdog::Watchdog(DWORD milliseconds)
    : watcher([this, milliseconds] {
          std::unique_lock<std::mutex> guard(lock);
          if (!finished.wait_for(guard, std::chrono::milliseconds(milliseconds),
                                 [this] { return done; })) {
              std::fprintf(stderr, "test overran %lu ms: ending the program\n",
                           static_cast<unsigned long>(milliseconds));
              std::fflush(stderr);
              TerminateProcess(GetCurrentProcess(), 3);
          }
      }) {}

Watchdog::~Watchdog() {
    {
        std::lock_guard<std::mutex> guard(lock);
        // Set under the lock so the watcher cannot miss it between testing done and waiting.
        done = true;
    }
    finished.notify_all();
    watcher.join();
}
