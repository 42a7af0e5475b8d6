/*
 * Converts narrow paths to the engine's wide strings and back for display.
 */
#include "Paths.h"

#include "Platform.h"

std::wstring WidePath(const std::string& path) {
    return platform::AnsiToWide(path);
}

std::string SamplePath(const std::wstring& sampleFolder, const std::string& name) {
    // No separator is added, so sampleFolder must already end with one.
    return DisplayPath(sampleFolder + platform::AnsiToWide(name));
}
