/*
 * Converts paths between the narrow text of the command line and the wide text of the engine, and
 * tidies them for messages.
 */
#include "Paths.h"

#include <filesystem>

#include "Platform.h"

std::wstring WidePath(const std::string& path) {
    return platform::AnsiToWide(path);
}

std::string DisplayPath(const std::wstring& path) {
    // Normalising works on the text alone and does not touch the disk: "a/./b/../c.wav" becomes
    // "a/c.wav".
    return std::filesystem::path(platform::NarrowPath(path)).lexically_normal().string();
}

std::string SamplePath(const std::wstring& sampleFolder, const std::string& name) {
    // The two parts are joined without a separator, so the folder has to end in one.
    return DisplayPath(sampleFolder + platform::AnsiToWide(name));
}
