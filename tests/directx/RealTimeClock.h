#pragma once
// Time as the real-time tests measure it against a renderer's clock. Tolerances are wide enough
// for a loaded machine.

#include <chrono>
#include <functional>

#include "ReferenceTime.h"

using Clock = std::chrono::steady_clock;

// How far a reported position may stand from the time that has passed.
constexpr REFERENCE_TIME kClockTolerance = 2500000;

// 100 ns units since start.
REFERENCE_TIME Since(Clock::time_point start);
void Wait(int milliseconds);

// Plays on for `milliseconds`, checking every 100 ms that position() keeps to the time passed
// from `from`, up to the piece's length.
void ExpectPositionsFollowTheClock(REFERENCE_TIME from, int milliseconds, REFERENCE_TIME piece,
                                   const std::function<REFERENCE_TIME()>& position);
