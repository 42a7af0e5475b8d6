/*
 * Loads or starts a playlist in the engine and, when that fails, examines the playlist again to
 * find a reason worth showing.
 */
#include "PlaylistLoading.h"

#include <stdexcept>

#include "FailureReasons.h"
#include "Paths.h"
#include "PlaylistReview.h"
#include "ToolErrors.h"

namespace {

// The review says where in the document the loader stops.
std::string WhyRefused(const std::string& path) {
    // The engine binds the decoder before it reads the playlist.
    const std::string missing = MissingDecoderLibrary();
    if (!missing.empty()) {
        throw CommandFailure(missing);
    }
    const Findings findings = ReviewPlaylist(path);
    if (const Finding* first = findings.FirstRefusal()) {
        return first->where + ": " + first->text;
    }
    // Reached when the engine refused the playlist but the review found no refusal to quote.
    return path + ": the playlist cannot be loaded";
}

}  // namespace

void LoadPlaylist(CLuSeamlessEngine& engine, const std::string& path) {
    try {
        engine.InitEngine(WidePath(path).c_str());
    } catch (const std::exception&) {
        // The text of the caught exception is dropped; the message comes from the review.
        throw CommandFailure(WhyRefused(path));
    }
}

void StartPlaylist(CLuSeamlessEngine& engine, const std::string& path,
                   REFERENCE_TIME presetDuration) {
    if (engine.InitAndStart(WidePath(path).c_str(), presetDuration, 0)) {
        return;
    }
    const StartRefusal refusal = ExplainStartFailure(path, presetDuration);
    switch (refusal.kind) {
        case StartRefusal::Kind::DocumentUnreadable:
        case StartRefusal::Kind::DocumentRefused:
            // For trouble in the document the review is asked, since it can name the place; other
            // refusals already carry their reason.
            throw CommandFailure(WhyRefused(path));
        default:
            throw CommandFailure(refusal.reason);
    }
}
