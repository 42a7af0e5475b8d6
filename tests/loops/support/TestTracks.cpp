/*
 * Cuts a track out of one rendered piece: the intro once, the loop span as many times as the plan
 * asks, then the ending. The copies are exact because each is appended from the same range of the
 * same buffer, and the loop points returned are the very indices used for cutting.
 */
#include "TestTracks.h"

#include <algorithm>
#include <cmath>

namespace music {

RepeatedTrack Repeated(const RepeatPlan& plan) {
    const Style style{kRate * 60.0 / plan.beatsPerMinute, plan.seed};
    RepeatedTrack t;
    t.loopStart =
        static_cast<std::int64_t>(std::llround(plan.introBeats * style.beat)) + plan.introOffset;
    const auto length = static_cast<std::int64_t>(std::llround(plan.loopBeats * style.beat));
    t.loopEnd = t.loopStart + length;
    // Whole bars, plus two spare so that a small introOffset still leaves the piece longer than
    // loopEnd: 6 intro and 32 loop beats need 9.5 bars, so 12 are made.
    const int bars = static_cast<int>(std::ceil((plan.introBeats + plan.loopBeats) / 4.0)) + 2;
    const std::vector<float> piece = Bars(style, 0, bars);
    Append(t.samples, piece, 0, t.loopStart);
    for (int c = 0; c < plan.copies; ++c) {
        Append(t.samples, piece, t.loopStart, t.loopEnd);
    }
    t.outroStart = static_cast<std::int64_t>(t.samples.size());
    switch (plan.ending) {
        case Ending::Chord: {
            const std::vector<float> chord = FinalChord(style, 4 * kRate);
            Append(t.samples, chord, 0, static_cast<std::int64_t>(chord.size()));
            break;
        }
        case Ending::Fade: {
            // Two more copies, faded out over 8 s.
            for (int c = 0; c < 2; ++c) {
                Append(t.samples, piece, t.loopStart, t.loopEnd);
            }
            const std::int64_t fade = 8 * kRate;
            const std::int64_t end = static_cast<std::int64_t>(t.samples.size());
            for (std::int64_t i = std::max<std::int64_t>(0, end - fade); i < end; ++i) {
                // Squared gain: half way through the fade a quarter is left.
                const double left = static_cast<double>(end - i) / fade;
                t.samples[static_cast<std::size_t>(i)] *= static_cast<float>(left * left);
            }
            t.outroStart = 0;
            break;
        }
        case Ending::Cut:
            t.outroStart = 0;
            break;
    }
    return t;
}

}  // namespace music
