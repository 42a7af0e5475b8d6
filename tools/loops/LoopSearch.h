#pragma once
// Loop points of a whole track: where its music repeats (beat-synchronous harmony and timbre
// self-similarity), placed on beats, refined to the sample by cross-correlation at the join,
// scored on what a listener hears at the jump, ranked; and the outro the track offers after
// the loop when it has an ending of its own.

#include <cstdint>
#include <optional>
#include <vector>

#include "SeamScore.h"
#include "TrackAnalysis.h"

namespace loops {

// A best candidate below this score is no usable loop.
constexpr double kUsableScore = 30.0;

struct LoopOutro {
    std::int64_t start = 0;  // sample frames of the track; it ends at the track's end
    std::int64_t end = 0;
    double seamScore = 0.0;  // of the jump from the loop's end into it
};

struct LoopCandidate {
    std::int64_t loopStart = 0;  // the intro is everything before it
    std::int64_t loopEnd = 0;    // what plays after it continues what plays after loopStart
    double beats = 0.0;          // the loop's length in beats of the track's tempo
    double repetition = 0.0;     // 0..1: how alike the music after both points is, beat by beat
    SeamParts seam;
    double score = 0.0;  // 0..100: the seam's score times the repetition
    std::optional<LoopOutro> outro;

    std::int64_t Length() const { return loopEnd - loopStart; }
};

struct LoopSearchOptions {
    std::size_t top = 5;
    double shortestLoop = 2.0;       // seconds
    double longestLoop = 0.0;        // seconds; 0: as long as the track allows
    std::int64_t shortestIntro = 1;  // sample frames before the loop
    std::int64_t shortestOutro = 1;
};

// The best candidates, best first; candidates below kUsableScore are kept, so that a caller can
// show how far the best falls short.
std::vector<LoopCandidate> FindLoops(const TrackAnalysis& track, const LoopSearchOptions& options);

// A given loop scored the same way, with the outro after it.
LoopCandidate AssessLoop(const TrackAnalysis& track, std::int64_t loopStart, std::int64_t loopEnd,
                         const LoopSearchOptions& options);

}  // namespace loops
