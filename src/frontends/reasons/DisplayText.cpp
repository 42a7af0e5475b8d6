/*
 * Builds the seconds and paths shown in messages. FormatSeconds and FormatSecondsValue round to
 * milliseconds, so 123456789 units read "12.346 s", while FormatExactSeconds keeps every unit.
 */
#include "DisplayText.h"

#include <cstdio>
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
    return ExactSecondsText(time) + " s";
}

std::string DisplayPath(const std::wstring& path) {
    // Normalising works on the text alone and does not look at the disk, so a path whose file is
    // missing can be shown too.
    return std::filesystem::path(platform::NarrowPath(path)).lexically_normal().string();
}
