/*
 * Converts between seconds and REFERENCE_TIME, whose unit is 100 nanoseconds, for options and
 * printed text.
 */
#include "Seconds.h"

#include <cstdio>

#include "ReferenceTime.h"
#include "ToolErrors.h"

REFERENCE_TIME SecondsOption(const std::string& option, double seconds) {
    REFERENCE_TIME time = 0;
    if (!SecondsToReferenceTime(seconds, time)) {
        throw UsageError(option + ": " + std::to_string(seconds) + " is not a usable time");
    }
    return time;
}

std::string FormatSeconds(REFERENCE_TIME time) {
    char text[48];
    // There are 1e7 units in a second, so 15000000 prints as "1.500 s".
    std::snprintf(text, sizeof(text), "%.3f s", static_cast<double>(time) / 1e7);
    return text;
}
