#include "DisplayText.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Platform.h"
#include "ReferenceTime.h"

std::string FormatSeconds(REFERENCE_TIME time) {
    return FormatSecondsValue(ReferenceTimeToSeconds(time));
}

std::string FormatSecondsValue(double seconds) {
    char text[48];
    std::snprintf(text, sizeof(text), "%.3f s", seconds);
    return text;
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

std::string DisplayPath(const std::wstring& path) {
    return std::filesystem::path(platform::NarrowPath(path)).lexically_normal().string();
}
