#pragma once
// What a listener hears at a seam, scored against the track's own continuity: the waveform's
// match, the spectral change (and clicks), the loudness step, the harmony change and the beat's
// continuity across the join, each compared with how much the track changes by itself there
// and in general. Every part is 1 for a seam that sounds like the track going on, falling
// towards 0 the more its change exceeds the track's own; the score is 100 times their product.

#include <cstdint>

#include "TrackAnalysis.h"

namespace loops {

struct SeamParts {
    double match = 0.0;
    double spectral = 0.0;
    double loudness = 0.0;
    double harmony = 0.0;
    double beat = 0.0;
    double correlation = 0.0;   // the waveform's normalized cross-correlation on the changed side
    double loudnessStep = 0.0;  // LU, after the join against before it
    double beatShift = 0.0;     // seconds by which the beat after the join comes late

    double Score() const { return 100.0 * match * spectral * loudness * harmony * beat; }
};

// A jump inside a track: it plays up to `from`, then goes on from `to`.
struct Jump {
    std::int64_t from = 0;
    std::int64_t to = 0;
};

// The seam at heard[join] (a signal at the track's rate) that plays the jump: heard is expected
// to sound like the track around `natural` (the jump's `from` when the track's own continuation
// is what the listener expects, its `to` when it is what came before). A repeated seam (a
// loop's, heard on every pass) may not stumble in the beat even where the track does once.
SeamParts ScoreSeam(const TrackAnalysis& track, const float* heard, std::int64_t heardLength,
                    std::int64_t join, Jump jump, std::int64_t natural, bool repeated);

// A loop's jump back, played from the track's own samples, against the track at `from`.
SeamParts ScoreJump(const TrackAnalysis& track, Jump jump);
// A jump heard once into a later part of the track (an outro), against the track at `to`,
// whose beginning the listener then hears as it is.
SeamParts ScoreJumpInto(const TrackAnalysis& track, Jump jump);

}  // namespace loops
