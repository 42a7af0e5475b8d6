#include "FitPlan.h"

#include <cmath>
#include <cstdio>

#include "AdtsFrameReader.h"
#include "AutoSegments.h"
#include "OutroEnding.h"
#include "PieceMaterial.h"
#include "SegmentNames.h"

namespace {

constexpr SampleId kIntro = 1;
constexpr SampleId kLoop = 2;
constexpr SampleId kOutro = 3;

TimeRange Frames(std::int64_t from, std::int64_t to) {
    return {{true, 0.0, from}, {true, 0.0, to}};
}

std::string Seconds(std::int64_t frames, unsigned rate) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f s", static_cast<double>(frames) / rate);
    return text;
}

FitPlan InLoop(const AudioContent& track, const loops::LoopCandidate& chosen, std::string why) {
    loops::LoopCandidate withoutOutro = chosen;
    withoutOutro.outro.reset();
    FitPlan plan;
    plan.audio = track;
    plan.segments = AutoSegments(withoutOutro);
    plan.note = why + "the piece ends in the loop, faded";
    return plan;
}

// Frames of the engine's clock that a playing time reaches into, rounded up.
std::int64_t FramesCovering(REFERENCE_TIME time) {
    return static_cast<std::int64_t>(std::ceil(static_cast<double>(time) * kMeasuringRate /
                                               static_cast<double>(kUnitsPerSecond)));
}

}  // namespace

FitPlan PlanFit(const AudioContent& track, const loops::LoopCandidate& chosen,
                REFERENCE_TIME requested) {
    if (!chosen.outro) {
        return InLoop(track, chosen, "the track has no ending of its own: ");
    }
    const std::vector<SegmentRequest> parts = AutoSegments(chosen);
    const std::int64_t intro = parts[0].range.end.frame;
    const std::int64_t loop = chosen.Length();
    const std::int64_t ending = chosen.outro->end - chosen.outro->start;
    // Lengths are planned on the engine's clock, which counts every file at kMeasuringRate.
    // The ending follows a pass of the loop, as it follows the loop's last copy in the track.
    const std::int64_t shortest = intro + loop + ending;
    if (FramesCovering(requested) < shortest) {
        return InLoop(
            track, chosen,
            "the ending needs a piece of at least " + Seconds(shortest, track.sampleRate) + ": ");
    }
    const std::int64_t passes = (FramesCovering(requested) - intro - ending) / loop;
    const std::int64_t perSequence = (ending + 1 + loop - 1) / loop + 1;
    const std::int64_t intoIntro = passes % perSequence;
    const std::int64_t sequences = passes / perSequence;
    const std::int64_t introFrames = intro + intoIntro * loop;
    const REFERENCE_TIME left = requested - MeasuredPlayingTime(introFrames) -
                                sequences * perSequence * MeasuredPlayingTime(loop);
    // One frame more than the length needs, so that no rounding of playing times leaves the
    // length short of the outro's end; the engine cuts the piece at the length.
    const std::int64_t outroFrames = FramesCovering(left) + 1;

    PieceMaterial material;
    material.intro = kIntro;
    material.outro = kOutro;
    material.sampleDurations = {{kIntro, MeasuredPlayingTime(introFrames)},
                                {kLoop, MeasuredPlayingTime(loop)},
                                {kOutro, MeasuredPlayingTime(outroFrames)}};
    material.sequences.push_back(
        {std::vector<SampleId>(static_cast<std::size_t>(perSequence), kLoop),
         perSequence * MeasuredPlayingTime(loop)});
    const OutroEnding end = FindOutroEnding(material, requested);
    if (outroFrames < ending || !ArrangedLengthOf(material, requested).covered ||
        !end.endsInOutro ||
        end.outroStart != MeasuredPlayingTime(introFrames) +
                              sequences * perSequence * MeasuredPlayingTime(loop)) {
        return InLoop(track, chosen, "the engine would not end this length with the ending: ");
    }

    // The piece's files in play order: the intro with the passes it takes, one pass of the
    // loop, the ending and its silence.
    FitPlan plan;
    plan.endsWithOutro = true;
    plan.silence = outroFrames - ending;
    plan.audio.channels = track.channels;
    plan.audio.sampleRate = track.sampleRate;
    plan.audio.title = track.title;
    std::vector<float>& s = plan.audio.samples;
    const std::size_t c = track.channels;
    auto append = [&](std::int64_t from, std::int64_t to) {
        s.insert(s.end(), track.samples.begin() + static_cast<std::ptrdiff_t>(from * c),
                 track.samples.begin() + static_cast<std::ptrdiff_t>(to * c));
    };
    append(0, intro);
    for (std::int64_t p = 0; p <= intoIntro; ++p) {
        append(chosen.loopStart, chosen.loopEnd);
    }
    append(chosen.outro->start, chosen.outro->end);
    s.resize(s.size() + static_cast<std::size_t>(plan.silence) * c, 0.0f);
    plan.segments = {
        {SegmentRole::Intro, authoring::kIntroName, Frames(0, introFrames), "the intro"},
        {SegmentRole::Loop, "loop", Frames(introFrames, introFrames + loop), "the loop"},
        {SegmentRole::Outro, authoring::kOutroName,
         Frames(introFrames + loop, introFrames + loop + outroFrames), "the outro"}};
    std::string sequence;
    for (std::int64_t p = 0; p < perSequence; ++p) {
        sequence += (p == 0 ? "" : ",") + std::string("loop");
    }
    plan.sequences = {sequence};
    plan.note = "the piece ends with the track's ending, followed by " +
                Seconds(plan.silence, track.sampleRate) + " of silence";
    return plan;
}
