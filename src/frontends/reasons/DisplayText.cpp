#include "DisplayText.h"

#include <cstdio>
#include <filesystem>

#include "Platform.h"

std::string FormatSeconds(REFERENCE_TIME time) {
    return FormatSecondsValue(ReferenceTimeToSeconds(time));
}

std::string FormatSecondsValue(double seconds) {
    char text[48];
    std::snprintf(text, sizeof(text), "%.3f s", seconds);
    return text;
}

std::string DisplayPath(const std::wstring& path) {
    // As UTF-8 on Windows, where narrow paths would be read in the ANSI code page; POSIX paths
    // are their bytes either way.
    return std::filesystem::u8path(platform::NarrowPath(path)).lexically_normal().u8string();
}
