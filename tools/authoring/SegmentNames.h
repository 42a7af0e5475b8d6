#pragma once
// Names of the loops a track is cut into. A name becomes the file NAME.aac in the output folder,
// a word of a sequence list and a file name the filter opens on Windows, so only plain names
// pass: never a path, never a name that another file or a device holds.

#include <string>

namespace authoring {

// The names that split gives the intro's and the outro's files.
constexpr const char* kIntroName = "intro";
constexpr const char* kOutroName = "outro";

// True when name may name a loop; otherwise false with one line in error.
bool CheckLoopName(const std::string& name, std::string& error);

// Names that are the same file on a file system that ignores case.
bool SameFileName(const std::string& a, const std::string& b);

}  // namespace authoring
