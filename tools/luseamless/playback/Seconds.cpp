#include "Seconds.h"

#include <cstdio>
#include <cstdlib>

#include "ReferenceTime.h"
#include "ToolErrors.h"

REFERENCE_TIME SecondsOption(const std::string& option, double seconds) {
    REFERENCE_TIME time = 0;
    if (!SecondsToReferenceTime(seconds, time)) {
        throw UsageError(option + ": " + std::to_string(seconds) + " is not a usable time");
    }
    return time;
}

std::string FormatExactSeconds(REFERENCE_TIME time) {
    char text[48];
    std::snprintf(text, sizeof(text), "%lld.%07lld", static_cast<long long>(time / kUnitsPerSecond),
                  static_cast<long long>(time % kUnitsPerSecond));
    REFERENCE_TIME back = 0;
    if (!SecondsToReferenceTime(std::strtod(text, nullptr), back) || back != time) {
        // The seven digits read as a hair less, which rounds down to the unit before: a tenth
        // of a unit more reads as this one.
        std::snprintf(text, sizeof(text), "%lld.%07lld1",
                      static_cast<long long>(time / kUnitsPerSecond),
                      static_cast<long long>(time % kUnitsPerSecond));
    }
    return std::string(text) + " s";
}
