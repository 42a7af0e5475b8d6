#pragma once
// A loop as an audio editor's label track, the form split --labels reads: the intro before the
// loop, the loop, and the outro when the track offers one.

#include <string>

#include "LoopSearch.h"

std::string LoopLabelTrack(const loops::LoopCandidate& loop, unsigned sampleRate);
