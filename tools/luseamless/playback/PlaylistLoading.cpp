/*
 * Loads or starts a playlist and turns a failed result into a CommandFailure. Each call creates a
 * PlaylistReviewer and passes its listener to the engine, so the reviewer follows the very load
 * that may fail. ThrowIfFailed then picks the better message.
 */
#include "PlaylistLoading.h"

#include "FailureReasons.h"
#include "Paths.h"
#include "PlaylistReview.h"
#include "ToolErrors.h"

namespace {

// What the playlist itself says when it is at fault: the first refusal that check finds, from
// the same load.
void ThrowIfFailed(const std::string& path, const StartResult& result, PlaylistReviewer& reviewer) {
    if (result.failed == StartStep::None) {
        return;
    }
    // Steps other than the two playlist ones blame the playlist only if the result names an
    // element, and a decoder library or stream format failure does not blame it at all.
    const bool playlistAtFault =
        result.failed == StartStep::PlaylistUnreadable ||
        result.failed == StartStep::PlaylistRefused ||
        (result.failed != StartStep::DecoderLibrary && result.failed != StartStep::NoStreamFormat &&
         !result.element.empty());
    if (playlistAtFault) {
        const Findings findings = reviewer.Finish();
        // Without a recorded refusal, control falls through to the general text, so a failed load
        // still throws.
        if (const Finding* first = findings.FirstRefusal()) {
            throw CommandFailure(first->where + ": " + first->text);
        }
    }
    throw CommandFailure(StartFailureText(path, result));
}

}  // namespace

void LoadPlaylist(CLuSeamlessEngine& engine, const std::string& path) {
    PlaylistReviewer reviewer(path, engine.Document());
    // The load runs while the arguments are evaluated, so it is over before ThrowIfFailed can call
    // Finish on the reviewer.
    ThrowIfFailed(path, engine.Load(WidePath(path).c_str(), reviewer.Listener()), reviewer);
}

void StartPlaylist(CLuSeamlessEngine& engine, const std::string& path,
                   REFERENCE_TIME presetDuration) {
    PlaylistReviewer reviewer(path, engine.Document());
    ThrowIfFailed(path,
                  engine.Start(WidePath(path).c_str(), presetDuration, 0, reviewer.Listener()),
                  reviewer);
}
