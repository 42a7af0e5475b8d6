#pragma once
// The second half of split, from the track's samples on: the segments placed, encoded in
// parallel into the folder, the playlist written beside them and checked.

#include <cstdio>
#include <vector>

#include "AudioInput.h"
#include "Commands.h"
#include "SplitPlan.h"

// Prints the summary lines and the check's findings to log (none when null); the exit code, or a
// CommandFailure.
int WriteSplit(const AudioContent& audio, const std::vector<SegmentRequest>& requests,
               const SplitOptions& options, std::FILE* log);
