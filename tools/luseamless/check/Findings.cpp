/*
 * Counts the collected findings and puts them into words. Whatever is no error counts as a
 * warning, so the two counts add up to the whole list.
 */
#include "Findings.h"

#include <algorithm>

int Findings::ErrorCount() const {
    return static_cast<int>(
        std::count_if(all.begin(), all.end(), [](const Finding& f) { return f.error; }));
}

int Findings::WarningCount() const {
    return static_cast<int>(all.size()) - ErrorCount();
}

// The pointer leads into the list itself, so adding findings afterwards may leave it dangling.
const Finding* Findings::FirstRefusal() const {
    auto first = std::find_if(all.begin(), all.end(), [](const Finding& f) { return f.refusal; });
    return first != all.end() ? &*first : nullptr;
}

namespace {

std::string Count(int n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

}  // namespace

std::string FindingsSummary(const std::string& where, const Findings& findings) {
    return where + ": " + Count(findings.ErrorCount(), "error") + ", " +
           Count(findings.WarningCount(), "warning");
}

std::string FormatFinding(const Finding& finding) {
    return finding.where + (finding.error ? ": error: " : ": warning: ") + finding.text;
}
