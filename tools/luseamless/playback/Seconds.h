#pragma once
// Times in seconds from the command line; DisplayText.h writes them for the user.

#include <string>

#include "AdtsFrameReader.h"
#include "DisplayText.h"

// seconds in REFERENCE_TIME, rounded down; a UsageError naming the option when it has none.
REFERENCE_TIME SecondsOption(const std::string& option, double seconds);
