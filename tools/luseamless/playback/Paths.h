#pragma once
// Paths between the command line, the engine's wide strings and what the user reads.

#include <string>

#include "DisplayText.h"

// A path from the command line as the engine takes it.
std::wstring WidePath(const std::string& path);

// A file name from the document joined to the engine's sample folder, for reading here.
std::string SamplePath(const std::wstring& sampleFolder, const std::string& name);
