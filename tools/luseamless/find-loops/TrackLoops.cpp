/*
 * Studies a track once and then answers which loop to use. StudyTrack analyses the audio, checks
 * and scores the loop in the tags, and searches for others when needed; the remaining functions
 * only read its result. ChosenLoop puts the tags' loop before any found one.
 */
#include "TrackLoops.h"

#include <cstdio>

#include "EncoderInput.h"
#include "LoopText.h"
#include "ToolErrors.h"

const loops::LoopCandidate* TrackLoops::Best() const {
    // Only the first candidate is tested, so the list has to stay in best-first order.
    if (candidates.empty() || candidates.front().score < loops::kUsableScore) {
        return nullptr;
    }
    return &candidates.front();
}

TrackLoops StudyTrack(const AudioContent& audio, const std::string& path, const LoopRange& range,
                      std::size_t top, bool onlyTags) {
    TrackLoops found{
        loops::AnalyseTrack(loops::MonoTrack(audio.samples, audio.channels, audio.sampleRate)),
        loops::ReadLoopTags(path, audio.sampleRate),
        std::nullopt,
        "",
        {}};
    loops::LoopSearchOptions options;
    options.top = top;
    options.shortestLoop = range.shortest;
    options.longestLoop = range.longest;
    options.shortestIntro = authoring::kShortestContent;
    options.shortestOutro = authoring::kShortestContent;
    if (const std::optional<loops::TaggedLoop>& tag = found.tags.loop) {
        // The end is exclusive, so a loop ending exactly at the frame count is accepted.
        if (tag->end > audio.Frames()) {
            found.taggedProblem = "it ends at frame " + std::to_string(tag->end) +
                                  ", past the track's end at frame " +
                                  std::to_string(audio.Frames());
        } else if (tag->end - tag->start < authoring::kShortestContent) {
            found.taggedProblem = "it is shorter than a sample file's " +
                                  std::to_string(authoring::kShortestContent) + " frames";
        } else {
            found.tagged = loops::AssessLoop(found.analysis, tag->start, tag->end, options);
        }
    }
    // A tags' loop that was turned down does not count, so the search then runs even with
    // onlyTags.
    if (!onlyTags || !found.tagged) {
        found.candidates = loops::FindLoops(found.analysis, options);
    }
    return found;
}

const loops::LoopCandidate& ChosenLoop(const TrackLoops& loops, const std::string& path) {
    // The tags' loop is taken whatever its score; kUsableScore limits only found loops. The
    // reference leads into loops, which has to outlive it.
    if (loops.tagged) {
        return *loops.tagged;
    }
    if (const loops::LoopCandidate* best = loops.Best()) {
        return *best;
    }
    throw CommandFailure(NoUsableLoop(loops, path));
}

std::string ChosenLoopLine(const TrackLoops& loops, const loops::LoopCandidate& chosen) {
    // The origin is judged from loops alone, so chosen should be what ChosenLoop returned for the
    // same loops.
    const std::string what = loops.tagged ? "the loop in " + loops.tags.loop->origin
                                          : std::string("the best loop found");
    return what + ": " + LoopSpan(loops.analysis, chosen) + ", score " + Score(chosen.score);
}

std::string NoUsableLoop(const TrackLoops& loops, const std::string& path) {
    std::string why = path + ": no usable loop";
    // The wording takes for granted that the first candidate is below kUsableScore, as it is when
    // Best returns null.
    if (!loops.candidates.empty()) {
        why += " (the best candidate, " + LoopSpan(loops.analysis, loops.candidates.front()) +
               ", scores " + Score(loops.candidates.front().score) + ", below " +
               Score(loops::kUsableScore) + ")";
    } else {
        why += " (nothing in it repeats)";
    }
    return why;
}
