/*
 * Prints each finding of the playlist review and then a summary, which goes out as a
 * CommandFailure when there is an error; warnings alone still return 0.
 */
#include <cstdio>

#include "Commands.h"
#include "PlaylistReview.h"
#include "ToolErrors.h"

namespace {

std::string Count(int n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

}  // namespace

int RunCheck(const CheckOptions& options) {
    const Findings findings = ReviewPlaylist(options.playlist);
    for (const Finding& finding : findings.All()) {
        std::printf("%s\n", FormatFinding(finding).c_str());
    }
    const std::string summary = options.playlist + ": " + Count(findings.ErrorCount(), "error") +
                                ", " + Count(findings.WarningCount(), "warning");
    if (findings.ErrorCount() > 0) {
        // Puts the findings out before the caller reports the failure, in case stdout is buffered.
        std::fflush(stdout);
        throw CommandFailure(summary);
    }
    std::printf("%s\n", summary.c_str());
    return 0;
}
