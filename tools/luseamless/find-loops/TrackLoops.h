#pragma once
// A track's loops as the tool uses them: the analysis, the loop its tags give (scored like a
// found one) and the candidates found; and the loop that split --auto and fit cut.

#include <optional>
#include <string>
#include <vector>

#include "AudioInput.h"
#include "LoopSearch.h"
#include "LoopTags.h"
#include "TrackAnalysis.h"

struct LoopRange {
    double shortest = 2.0;  // seconds
    double longest = 0.0;   // seconds, 0: any
};

struct TrackLoops {
    loops::TrackAnalysis analysis;
    loops::LoopTagReading tags;
    std::optional<loops::LoopCandidate> tagged;  // the tags' loop, when it lies in the track
    std::string taggedProblem;                   // why the tags' loop is not used, if it is not
    std::vector<loops::LoopCandidate> candidates;

    // The best candidate if it is usable.
    const loops::LoopCandidate* Best() const;
};

// Analyses the track read from path; searches unless onlyTags and the tags give a loop.
TrackLoops StudyTrack(const AudioContent& audio, const std::string& path, const LoopRange& range,
                      std::size_t top, bool onlyTags);

// What split --auto and fit cut: the tags' loop if they give one, else the best candidate; a
// CommandFailure saying "no usable loop" when there is none.
const loops::LoopCandidate& ChosenLoop(const TrackLoops& loops, const std::string& path);

// The line that says where the chosen loop comes from.
std::string ChosenLoopLine(const TrackLoops& loops, const loops::LoopCandidate& chosen);

// "no usable loop" and why, for a track whose best candidate falls short.
std::string NoUsableLoop(const TrackLoops& loops, const std::string& path);
