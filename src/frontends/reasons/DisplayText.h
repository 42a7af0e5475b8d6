#pragma once
// Times and paths as a user reads them.

#include <string>

#include "ReferenceTime.h"

// "12.345 s"
std::string FormatSeconds(REFERENCE_TIME time);
std::string FormatSecondsValue(double seconds);
// A time of 0 or more to the unit, "12.3456789 s", written so that the number given back as
// seconds on the tool's command line is this time again.
std::string FormatExactSeconds(REFERENCE_TIME time);

// A path formed by the engine, in this system's form: forward slashes, no "." steps.
std::string DisplayPath(const std::wstring& path);
