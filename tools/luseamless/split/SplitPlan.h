#pragma once
// What split cuts a track into: the segments from the command line or a label file, checked,
// in time order with their sample ids, and the sequences that play the loops.

#include <cstdint>
#include <string>
#include <vector>

#include "Commands.h"
#include "TimeRange.h"

enum class SegmentRole { Intro, Outro, Loop };

struct SegmentRequest {
    SegmentRole role;
    std::string name;
    TimeRange range;
    std::string origin;  // "--loop" or "labels.txt:3", for messages
};

// The segments the options ask for, names checked; a UsageError or CommandFailure for options
// or a label file that cannot be used. None for --auto, whose segments come from the track.
std::vector<SegmentRequest> RequestedSegments(const SplitOptions& options);

struct Segment {
    SegmentRole role;
    std::string name;
    std::string file;  // NAME.aac
    std::int64_t begin;
    std::int64_t end;
    int id;
};

struct SplitPlan {
    std::vector<Segment> segments;  // in time order; ids count from 1 in that order
    int intro = 0;
    int outro = 0;
    std::vector<std::vector<int>> sequences;
};

// The segments placed in the track, and the sequences by loop name (the loops in time order
// when there is none); without an outro segment the outro is the first sequence's first loop.
// A CommandFailure for what does not fit.
SplitPlan PlanSplit(const std::vector<SegmentRequest>& requests,
                    const std::vector<std::string>& sequences, unsigned sampleRate,
                    std::int64_t trackFrames);
