/*
 * Puts loops, scores, lengths and track endings into words and fixed number formats, which the
 * reports and the messages about a chosen loop share.
 */
#include "LoopText.h"

#include <cmath>
#include <cstdio>

namespace {

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

}  // namespace

std::string Score(double score) {
    return Format("%.1f", score);
}

std::string BeatsText(double beats) {
    const double whole = std::round(beats);
    // Lengths within 0.05 of a whole number count as whole: 59.97 reads 60 beats = 15 bars, while
    // 60.2 reads 60.20 beats.
    if (std::fabs(beats - whole) > 0.05) {
        return Format("%.2f beats", beats);
    }
    std::string text = Format("%.0f beats", whole);
    // The lower bound keeps a length that rounds to zero from reading as 0 bars.
    if (whole >= 4 && std::fmod(whole, 4.0) == 0.0) {
        text += " = " + Format("%.0f bars", whole / 4);
    }
    return text;
}

std::string LoopSpan(const loops::TrackAnalysis& track, const loops::LoopCandidate& loop) {
    const loops::Track& t = track.track;
    return std::to_string(loop.loopStart) + "f to " + std::to_string(loop.loopEnd) + "f (" +
           Format("%.3f s", t.Seconds(loop.loopStart)) + " to " +
           Format("%.3f s", t.Seconds(loop.loopEnd)) + ", " +
           Format("%.3f s", t.Seconds(loop.Length())) + ", " + BeatsText(loop.beats) + ")";
}

std::string EndText(loops::TrackEnd end) {
    // With no default case, compilers can warn about a TrackEnd value that is not handled; Cut
    // leaves the switch for the return below.
    switch (end) {
        case loops::TrackEnd::Ending:
            return "ends with an ending of its own";
        case loops::TrackEnd::Fade:
            return "fades out";
        case loops::TrackEnd::Cut:
            break;
    }
    return "is cut off while it plays";
}

std::string EndName(loops::TrackEnd end) {
    switch (end) {
        case loops::TrackEnd::Ending:
            return "ending";
        case loops::TrackEnd::Fade:
            return "fade";
        case loops::TrackEnd::Cut:
            break;
    }
    return "cut";
}
