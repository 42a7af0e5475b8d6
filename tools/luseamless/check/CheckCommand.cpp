/*
 * Prints the findings for a playlist, then a summary. With errors the summary travels in a
 * CommandFailure instead, and standard output is flushed first so that the findings are out before
 * the failure is reported.
 */
#include <cstdio>

#include "Commands.h"
#include "PlaylistReview.h"
#include "ToolErrors.h"

int RunCheck(const CheckOptions& options) {
    const Findings findings = ReviewPlaylist(options.playlist);
    for (const Finding& finding : findings.All()) {
        std::printf("%s\n", FormatFinding(finding).c_str());
    }
    const std::string summary = FindingsSummary(options.playlist, findings);
    if (findings.ErrorCount() > 0) {
        std::fflush(stdout);
        throw CommandFailure(summary);
    }
    std::printf("%s\n", summary.c_str());
    return 0;
}
