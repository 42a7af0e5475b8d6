/*
 * Decides whether a loop name can serve as a file name, and compares names without regard to case.
 * CheckLoopName runs its tests in sequence and reports the first that fails; a name that gets
 * through all of them leaves error untouched. Lower is the shared basis for the comparison and for
 * the device test.
 */
#include "SegmentNames.h"

#include <algorithm>
#include <cctype>

namespace authoring {

namespace {

constexpr std::size_t kLongestName = 64;

bool Allowed(char c) {
    // isalnum is undefined for negative values, which a plain char can hold, hence the cast.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ||
           c == ' ';
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Windows opens a device for these names, whatever follows their first dot.
bool IsDeviceName(const std::string& name) {
    // "NUL.old" is cut to "nul" and caught; without a dot, find returns npos and the whole name is
    // taken.
    const std::string lower = Lower(name.substr(0, name.find('.')));
    if (lower == "con" || lower == "prn" || lower == "aux" || lower == "nul") {
        return true;
    }
    // Exactly one digit must follow: "com1" is a device, "com" and "com10" are not.
    return lower.size() == 4 && (lower.rfind("com", 0) == 0 || lower.rfind("lpt", 0) == 0) &&
           std::isdigit(static_cast<unsigned char>(lower[3]));
}

}  // namespace

bool SameFileName(const std::string& a, const std::string& b) {
    return Lower(a) == Lower(b);
}

bool CheckLoopName(const std::string& name, std::string& error) {
    const std::string quoted = "the loop name \"" + name + "\"";
    // Must come first, because front() and back() further down need at least one character.
    if (name.empty()) {
        error = "a loop needs a name";
    } else if (name.size() > kLongestName) {
        error = quoted + " is longer than " + std::to_string(kLongestName) + " characters";
    } else if (!std::all_of(name.begin(), name.end(), Allowed)) {
        error =
            quoted + " may hold only letters, digits, spaces and - _ . (it becomes a file name)";
    } else if (name.front() == '.' || name.front() == '-' || name.front() == ' ' ||
               name.back() == '.' || name.back() == ' ') {
        // Compared without case, since "Intro" and "intro" would share one file where case is
        // ignored.
        error = quoted + " must not begin with . - or a space, nor end with . or a space";
    } else if (SameFileName(name, kIntroName) || SameFileName(name, kOutroName)) {
        error = quoted + " is the intro's or the outro's; use --intro or --outro for those";
    } else if (IsDeviceName(name)) {
        error = quoted + " names a device on Windows";
    } else {
        return true;
    }
    return false;
}

}  // namespace authoring
