/*
 * Measures elapsed steady time in 100 ns units and compares a reported position with it while
 * playback runs.
 */
#include "RealTimeClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

REFERENCE_TIME Since(Clock::time_point start) {
    // Whole microseconds times 10: 1.5 ms gives 15000.
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count() * 10;
}

void Wait(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void ExpectPositionsFollowTheClock(REFERENCE_TIME from, int milliseconds, REFERENCE_TIME piece,
                                   const std::function<REFERENCE_TIME()>& position) {
    const Clock::time_point start = Clock::now();
    // The LL suffix keeps the product in 64 bits; an int would overflow beyond about 214 s.
    while (Since(start) < milliseconds * 10000LL) {
        Wait(100);
        // Starting from 20000000 with a piece of 25000000, one second later the expectation is
        // 25000000, not 30000000.
        const REFERENCE_TIME expected = std::min(from + Since(start), piece);
        EXPECT_NEAR(static_cast<double>(position()), static_cast<double>(expected),
                    static_cast<double>(kClockTolerance));
    }
}
