/*
 * Turns a detected loop into the segment requests that PlanSplit takes, with every range given in
 * sample frames.
 */
#include "AutoSegments.h"

#include "EncoderInput.h"
#include "SegmentNames.h"

namespace {

TimeRange Frames(std::int64_t from, std::int64_t to) {
    return {{true, 0.0, from}, {true, 0.0, to}};
}

}  // namespace

std::vector<SegmentRequest> AutoSegments(const loops::LoopCandidate& chosen) {
    // In the fallback the intro runs from 0 to loopEnd and overlaps the loop segment, which still
    // starts at loopStart.
    const std::int64_t introEnd =
        chosen.loopStart >= authoring::kShortestContent ? chosen.loopStart : chosen.loopEnd;
    std::vector<SegmentRequest> requests{
        {SegmentRole::Intro, authoring::kIntroName, Frames(0, introEnd), "the intro"},
        {SegmentRole::Loop, "loop", Frames(chosen.loopStart, chosen.loopEnd), "the loop"}};
    if (chosen.outro) {
        requests.push_back({SegmentRole::Outro, authoring::kOutroName,
                            Frames(chosen.outro->start, chosen.outro->end), "the outro"});
    }
    return requests;
}
