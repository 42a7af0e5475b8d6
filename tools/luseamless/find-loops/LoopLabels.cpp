#include "LoopLabels.h"

#include <cstdio>

#include "SegmentNames.h"

namespace {

// Seconds to the microsecond: enough for split to find the frame again at any sample rate.
std::string Line(std::int64_t from, std::int64_t to, unsigned rate, const char* name) {
    char text[128];
    std::snprintf(text, sizeof(text), "%.6f\t%.6f\t%s\n", static_cast<double>(from) / rate,
                  static_cast<double>(to) / rate, name);
    return text;
}

}  // namespace

std::string LoopLabelTrack(const loops::LoopCandidate& loop, unsigned sampleRate) {
    std::string text;
    if (loop.loopStart > 0) {
        text += Line(0, loop.loopStart, sampleRate, authoring::kIntroName);
    }
    text += Line(loop.loopStart, loop.loopEnd, sampleRate, "loop");
    if (loop.outro) {
        text += Line(loop.outro->start, loop.outro->end, sampleRate, authoring::kOutroName);
    }
    return text;
}
