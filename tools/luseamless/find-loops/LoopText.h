#pragma once
// How loops read in the tool's lines.

#include <string>

#include "LoopSearch.h"
#include "TrackAnalysis.h"

// "273244f to 1609650f (6.196 s to 36.500 s, 30.304 s, 60 beats = 15 bars)"
std::string LoopSpan(const loops::TrackAnalysis& track, const loops::LoopCandidate& loop);
// "92.1"
std::string Score(double score);
// A length in beats, with bars of four beats when it is a whole number of them.
std::string BeatsText(double beats);
// "ends with an ending of its own", "fades out", "is cut off while it plays"
std::string EndText(loops::TrackEnd end);
// "ending", "fade", "cut"
std::string EndName(loops::TrackEnd end);
