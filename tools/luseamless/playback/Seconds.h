#pragma once
// Times in seconds from the command line, and times for the user to read.

#include <string>

#include "AdtsFrameReader.h"
#include "DisplayText.h"

// seconds in REFERENCE_TIME, rounded down; a UsageError naming the option when it has none.
REFERENCE_TIME SecondsOption(const std::string& option, double seconds);

// A time of 0 or more to the unit, "12.3456789 s", written so that the number given back as
// seconds on the command line is this time again.
std::string FormatExactSeconds(REFERENCE_TIME time);
