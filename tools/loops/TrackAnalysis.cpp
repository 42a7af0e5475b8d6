/*
 * Runs the analysis of a whole track in order: beats are found from the frames' onsets and then
 * feed the similarity and variation measures. Beat positions are kept twice, in frames and in
 * samples, with matching indices. The variation and the ending are worked out from references to
 * the track and its features, so both must be done before the result takes these over by moves.
 */
#include "TrackAnalysis.h"

#include <algorithm>
#include <cmath>

#include "BeatTracker.h"
#include "Loudness.h"
#include "Tempo.h"
#include "TrackEnding.h"
#include "TrackVariation.h"

namespace loops {

namespace {

struct Beats {
    double period = 0.0;
    std::vector<double> frames;
};

Beats FindBeats(const FrameFeatures& frames, unsigned sampleRate) {
    Beats beats;
    const double periodFrames =
        EstimateBeatPeriod(frames.onset, frames.FramesPerSecond(sampleRate));
    beats.frames = TrackBeats(frames.onset, periodFrames);
    beats.period = periodFrames * frames.hop;
    // The tracked beats give the tempo more exactly than the autocorrelation's peak.
    const std::size_t n = beats.frames.size();
    if (n >= 8) {
        double meanK = 0.0;
        double meanT = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            meanK += static_cast<double>(k) / n;
            meanT += beats.frames[k] / n;
        }
        double covariance = 0.0;
        double variance = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            covariance += (static_cast<double>(k) - meanK) * (beats.frames[k] - meanT);
            variance += (static_cast<double>(k) - meanK) * (static_cast<double>(k) - meanK);
        }
        // The slope of the least-squares line through beat number and frame is the fitted beat
        // spacing; having eight beats or more keeps the variance above zero.
        const double fitted = covariance / variance;
        // A slope 10% or more off the estimate is dropped: against 40 frames, a fit of 41 counts
        // and one of 45 does not.
        if (std::fabs(fitted / periodFrames - 1.0) < 0.1) {
            beats.period = fitted * frames.hop;
        }
    }
    return beats;
}

}  // namespace

std::size_t TrackAnalysis::NearestBeat(double sample) const {
    // Zero is also the first beat's index, so callers must check for an empty list themselves.
    if (beats.empty()) {
        return 0;
    }
    const auto after = std::lower_bound(beats.begin(), beats.end(), sample);
    if (after == beats.begin()) {
        return 0;
    }
    // At an exact midpoint the later beat wins: with beats at 100 and 200, sample 150 gives index
    // 1.
    if (after == beats.end() || sample - *(after - 1) < *after - sample) {
        return static_cast<std::size_t>(after - beats.begin()) - 1;
    }
    return static_cast<std::size_t>(after - beats.begin());
}

TrackAnalysis AnalyseTrack(Track track) {
    FrameFeatures frames = AnalyseFrames(track);
    Beats found = FindBeats(frames, track.sampleRate);
    std::vector<double> beats(found.frames.size());
    for (std::size_t i = 0; i < beats.size(); ++i) {
        beats[i] = frames.OnsetSample(found.frames[i]);
    }
    std::vector<double> loudness = LoudnessCurve(track);
    BeatSimilarity similarity(frames, found.frames);
    const TrackVariation variation = MeasureVariation(track, frames, beats, loudness, similarity);
    const TrackEnd end = ClassifyEnd(track, frames, loudness);
    return TrackAnalysis{std::move(track),        std::move(frames), found.period,
                         std::move(found.frames), std::move(beats),  std::move(loudness),
                         std::move(similarity),   variation,         end};
}

}  // namespace loops
