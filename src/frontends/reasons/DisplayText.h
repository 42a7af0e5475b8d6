#pragma once
// Times and paths as a user reads them.

#include <string>

#include "ReferenceTime.h"

// "12.345 s"
std::string FormatSeconds(REFERENCE_TIME time);
std::string FormatSecondsValue(double seconds);

// A path formed by the engine, in this system's form: forward slashes, no "." steps.
std::string DisplayPath(const std::wstring& path);
