#pragma once
// The tracks the loop tests analyse, each with the answer it holds: an exact repeat after an
// intro (at a length that is no round number of frames) and the way the track ends.

#include <cstdint>
#include <vector>

#include "SyntheticMusic.h"

namespace music {

enum class Ending { Chord, Fade, Cut };

struct RepeatedTrack {
    std::vector<float> samples;  // mono, kRate
    std::int64_t loopStart = 0;  // the repeat: samples[loopStart + t] == samples[loopEnd + t]
    std::int64_t loopEnd = 0;
    std::int64_t outroStart = 0;  // the last copy's end, where the ending begins
};

struct RepeatPlan {
    double beatsPerMinute;
    double introBeats;         // where the repeat begins, in beats...
    std::int64_t introOffset;  // ...and frames off the beat
    int loopBeats;
    int copies;  // of the segment, 2 or more
    unsigned seed;
    Ending ending = Ending::Chord;
};

// The intro, the segment `copies` times, then the ending.
RepeatedTrack Repeated(const RepeatPlan& plan);

}  // namespace music
