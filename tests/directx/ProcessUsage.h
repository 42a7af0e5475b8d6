#pragma once
// What the test process holds: its memory and its handles, for soak tests that check that a
// thousand lives of an object leave neither growing after a warm-up.

#include <windows.h>

struct ProcessUsage {
    SIZE_T privateBytes = 0;
    SIZE_T workingSet = 0;
    DWORD handles = 0;
};

// Heaps grow in steps of pages: a leak of 300 bytes or one handle per cycle, over a thousand
// cycles, exceeds these.
constexpr SIZE_T kMemorySlackBytes = 256 * 1024;
constexpr DWORD kHandleSlack = 4;

// Adds a test failure when the process's figures cannot be read.
ProcessUsage MeasureUsage();
