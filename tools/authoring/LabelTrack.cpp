/*
 * Reads label text line by line into time ranges with names and stops at the first line that
 * breaks the format. ParseLabelTrack cleans each line, SplitLine cuts it at its first two tabs,
 * and ParseSeconds converts the two times. After a failure the labels read before the broken line
 * remain in the output.
 */
#include "LabelTrack.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace authoring {

namespace {

bool ParseSeconds(const std::string& text, double& seconds) {
    // strtod would skip a leading space and accept a sign, and for empty text its end pointer
    // would already be at the terminator, so these are refused beforehand.
    if (text.empty() || text[0] == '+' || text[0] == '-' || text[0] == ' ') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    seconds = std::strtod(text.c_str(), &end);
    // All of the text must be used: "1.5s" stops at the s and fails. Overflow shows up in errno,
    // while "inf" and "nan" parse without error and need the finite check.
    return errno == 0 && *end == '\0' && std::isfinite(seconds);
}

// The fields of a line split at tabs; the name is the rest of the line, tabs and all.
bool SplitLine(const std::string& line, std::string& start, std::string& end, std::string& name) {
    const std::size_t first = line.find('\t');
    const std::size_t second =
        first == std::string::npos ? std::string::npos : line.find('\t', first + 1);
    if (second == std::string::npos) {
        return false;
    }
    start = line.substr(0, first);
    end = line.substr(first + 1, second - first - 1);
    name = line.substr(second + 1);
    return true;
}

}  // namespace

bool ParseLabelTrack(const std::string& text, std::vector<Label>& labels, std::string& error) {
    std::istringstream in(text);
    std::string line;
    labels.clear();
    // Skipped lines are counted too, so the number matches what a text editor shows.
    for (int number = 1; std::getline(in, line); ++number) {
        // Goes before the empty test, so that a blank line with a Windows line ending is still
        // skipped.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // A UTF-8 byte order mark would otherwise become part of the first start time and make it
        // unreadable.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) {
            line.erase(0, 3);
        }
        if (line.empty() || line[0] == '\\') {
            continue;
        }
        const std::string where = "line " + std::to_string(number) + ": ";
        std::string start;
        std::string end;
        Label label{0.0, 0.0, "", number};
        if (!SplitLine(line, start, end, label.name)) {
            error = where + "not \"start<TAB>end<TAB>name\"";
            return false;
        }
        if (!ParseSeconds(start, label.start) || !ParseSeconds(end, label.end)) {
            error = where + "\"" + start + "\" to \"" + end + "\" is not a time range in seconds";
            return false;
        }
        // A label with equal start and end marks a point, not a range, and is refused.
        if (label.end <= label.start) {
            error = where + "the label \"" + label.name + "\" ends where or before it begins";
            return false;
        }
        if (label.name.empty()) {
            error = where + "the label has no name";
            return false;
        }
        labels.push_back(label);
    }
    return true;
}

}  // namespace authoring
