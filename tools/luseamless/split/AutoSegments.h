#pragma once
// split --auto's segments: the intro before the chosen loop, the loop, and the track's ending
// after it when it has one.

#include <vector>

#include "SplitPlan.h"
#include "TrackLoops.h"

// The loop is named "loop". An intro too short for a sample file takes the loop's first pass
// with it, so that the piece begins as the track does.
std::vector<SegmentRequest> AutoSegments(const loops::LoopCandidate& chosen);
