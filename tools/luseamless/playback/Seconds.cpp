/*
 * Converts a time option in seconds to REFERENCE_TIME, or throws a UsageError with the option's
 * name and value.
 */
#include "Seconds.h"

#include "ReferenceTime.h"
#include "ToolErrors.h"

REFERENCE_TIME SecondsOption(const std::string& option, double seconds) {
    REFERENCE_TIME time = 0;
    if (!SecondsToReferenceTime(seconds, time)) {
        throw UsageError(option + ": " + std::to_string(seconds) + " is not a usable time");
    }
    return time;
}
