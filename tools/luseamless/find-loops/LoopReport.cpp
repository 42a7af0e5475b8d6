/*
 * Turns a studied track into find-loops' output, as text lines or as a JSON object on one line.
 * Both forms read the same TrackLoops, which StudyTrack has to fill first, and both drop
 * candidates below kUsableScore, so they list the same loops in the same order. They differ in
 * precision: the text rounds its figures and gives the beat shift in milliseconds, while the JSON
 * passes the stored numbers on as they are.
 */
#include "LoopReport.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "LoopText.h"

namespace {

// The format must hold exactly one floating-point conversion, since one double is passed. Results
// longer than 63 characters are cut.
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

// The first line has no indent because the callers put a rank or the tags' origin in front of it;
// the lines below are indented to sit under that heading.
std::string CandidateLines(const loops::TrackAnalysis& track, const loops::LoopCandidate& c) {
    const loops::SeamParts& s = c.seam;
    std::string text = LoopSpan(track, c) + ", score " + Score(c.score) + "\n";
    // The %+ formats print a plus sign too, so the direction of a loudness step or beat shift
    // shows. beatShift is multiplied by 1000 for milliseconds: 0.012 reads +12.0 ms.
    text += "   match " + Format("%.2f", s.match) + " (correlation " +
            Format("%.3f", s.correlation) + "), spectral " + Format("%.2f", s.spectral) +
            ", loudness " + Format("%.2f", s.loudness) + " (step " +
            Format("%+.1f LU", s.loudnessStep) + "), harmony " + Format("%.2f", s.harmony) +
            ", beat " + Format("%.2f", s.beat) + " (" + Format("%+.1f ms", 1000.0 * s.beatShift) +
            "), repetition " + Format("%.2f", c.repetition) + "\n";
    if (c.outro) {
        const loops::Track& t = track.track;
        text += "   outro " + std::to_string(c.outro->start) + "f to " +
                std::to_string(c.outro->end) + "f (" + Format("%.3f s", t.Seconds(c.outro->start)) +
                " to " + Format("%.3f s", t.Seconds(c.outro->end)) + ", " +
                Format("%.3f s", t.Seconds(c.outro->end - c.outro->start)) + "), seam score " +
                Score(c.outro->seamScore) + "\n";
    } else {
        text += "   no outro: the track " + EndText(track.end) + "\n";
    }
    return text;
}

nlohmann::json CandidateJson(const loops::TrackAnalysis& track, const loops::LoopCandidate& c) {
    const loops::SeamParts& s = c.seam;
    // A braced list whose items are all pairs starting with a string becomes a JSON object, which
    // makes parts a nested object.
    nlohmann::json j = {{"loopStart", c.loopStart},
                        {"loopEnd", c.loopEnd},
                        {"seconds", track.track.Seconds(c.Length())},
                        {"beats", c.beats},
                        {"score", c.score},
                        {"parts",
                         {{"match", s.match},
                          {"spectral", s.spectral},
                          {"loudness", s.loudness},
                          {"harmony", s.harmony},
                          {"beat", s.beat},
                          {"repetition", c.repetition}}},
                        {"correlation", s.correlation},
                        {"loudnessStep", s.loudnessStep},
                        {"beatShift", s.beatShift}};
    // Without an outro these three keys are left out, not set to null, so a reader has to test for
    // them.
    if (c.outro) {
        j["outroStart"] = c.outro->start;
        j["outroEnd"] = c.outro->end;
        j["outroSeamScore"] = c.outro->seamScore;
    }
    return j;
}

}  // namespace

std::string LoopReportText(const std::string& path, const AudioContent& audio,
                           const TrackLoops& loops) {
    const loops::TrackAnalysis& track = loops.analysis;
    std::string text = path + ": " + std::to_string(audio.sampleRate) + " Hz, " +
                       std::to_string(audio.channels) + " channel" +
                       (audio.channels == 1 ? "" : "s") + ", " +
                       Format("%.3f s", track.track.Seconds(audio.Frames())) + " (" +
                       std::to_string(audio.Frames()) + " frames); " +
                       Format("%.1f beats a minute", track.BeatsPerMinute()) + " (a beat is " +
                       Format("%.3f s", track.BeatSeconds()) + "); it " + EndText(track.end) + "\n";
    // The cases run from a loop in use down to no tags at all. StudyTrack sets tagged only when
    // tags.loop has a value, which is why origin can be read here without a test. A tags.loop
    // without tagged was turned down, and taggedProblem says why.
    if (loops.tagged) {
        text += "loop in " + loops.tags.loop->origin + ": " + CandidateLines(track, *loops.tagged);
    } else if (loops.tags.loop) {
        text += "loop in " + loops.tags.loop->origin + " is ignored: " + loops.taggedProblem + "\n";
    } else if (!loops.tags.problem.empty()) {
        text += "loop tags are ignored: " + loops.tags.problem + "\n";
    } else {
        text += "no loop tags\n";
    }
    int rank = 0;
    for (const loops::LoopCandidate& c : loops.candidates) {
        if (c.score >= loops::kUsableScore) {
            // The rank advances only for printed candidates, so the numbering has no gaps.
            text += std::to_string(++rank) + ". " + CandidateLines(track, c);
        }
    }
    return text;
}

std::string LoopReportJson(const AudioContent& audio, const TrackLoops& loops) {
    const loops::TrackAnalysis& track = loops.analysis;
    // Made an array from the start: a plain json value begins as null and would stay null when no
    // candidate is usable.
    nlohmann::json candidates = nlohmann::json::array();
    for (const loops::LoopCandidate& c : loops.candidates) {
        if (c.score >= loops::kUsableScore) {
            candidates.push_back(CandidateJson(track, c));
        }
    }
    // Stays null both when the tags give no loop and when theirs was turned down; the reason
    // appears only in the text report.
    nlohmann::json tags = nullptr;
    if (loops.tagged) {
        tags = CandidateJson(track, *loops.tagged);
        tags["origin"] = loops.tags.loop->origin;
    }
    // The usable field follows Best, which looks at the found candidates and not at the tags'
    // loop.
    const nlohmann::json report = {{"rate", audio.sampleRate},
                                   {"channels", audio.channels},
                                   {"frames", audio.Frames()},
                                   {"tempo", track.BeatsPerMinute()},
                                   {"beat", track.BeatSeconds()},
                                   {"end", EndName(track.end)},
                                   {"tags", tags},
                                   {"usable", loops.Best() != nullptr},
                                   {"candidates", candidates}};
    return report.dump() + "\n";
}
