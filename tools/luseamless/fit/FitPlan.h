#pragma once
// How fit makes a track exactly a length. Without an ending (or too short for it) the piece is
// the intro and the loop until the length, where the fade ends it. With an ending, the piece
// ends with it in full, and exactly at the length: the engine keeps the outro for a last stretch
// of the piece no longer than its shortest sequence, so the sequence is the loop taken as often
// as makes it longer than the ending, the passes the length leaves over go into the intro's
// file, and the outro's file is the ending with the silence that reaches the length after it
// (less than one pass of the loop).

#include <string>
#include <vector>

#include "AudioInput.h"
#include "LoopSearch.h"
#include "ReferenceTime.h"
#include "SplitPlan.h"

struct FitPlan {
    bool endsWithOutro = false;
    AudioContent audio;  // what the segments cut: the track, or the piece's files in play order
    std::vector<SegmentRequest> segments;
    std::vector<std::string> sequences;  // as split's --sequence takes them
    std::int64_t silence = 0;            // frames after the ending
    std::string note;                    // how the piece ends, for the user
};

FitPlan PlanFit(const AudioContent& track, const loops::LoopCandidate& chosen,
                REFERENCE_TIME requested);
