#include "TrackEnding.h"

#include <cmath>

#include "Loudness.h"

namespace loops {

namespace {

constexpr double kAudibleBelowTypical = 35.0;  // LU: quieter than this below the median is over
constexpr double kCutBelowTypical = 12.0;      // LU: a last block this loud was cut off
constexpr double kFullBelowTypical = 4.0;      // LU: the music still plays at full level
constexpr double kShortestFade = 3.0;          // seconds
constexpr double kFadeOnsets = 0.5;            // of the track's median onset strength

}  // namespace

TrackEnd ClassifyEnd(const Track& track, const FrameFeatures& frames,
                     const std::vector<double>& loudness) {
    std::vector<double> sounding;
    for (double l : loudness) {
        if (l > kSilentLufs) {
            sounding.push_back(l);
        }
    }
    if (sounding.empty()) {
        return TrackEnd::Cut;
    }
    const double typical = Quantile(sounding, 0.5);
    std::size_t last = loudness.size();
    while (last > 0 && loudness[last - 1] < typical - kAudibleBelowTypical) {
        --last;
    }
    if (last == 0) {
        return TrackEnd::Cut;
    }
    const double blocksAfter = static_cast<double>(loudness.size() - last);
    const double endSeconds = loudness.size() * kLoudnessStepSeconds;
    const double silentTail =
        track.Seconds(track.Frames()) - endSeconds + blocksAfter * kLoudnessStepSeconds;
    if (silentTail < 0.25 && loudness[last - 1] >= typical - kCutBelowTypical) {
        return TrackEnd::Cut;
    }
    // Where the music last played at full level, and what follows it.
    std::size_t full = last;
    while (full > 0 && loudness[full - 1] < typical - kFullBelowTypical) {
        --full;
    }
    const double declineSeconds = static_cast<double>(last - full) * kLoudnessStepSeconds;
    if (declineSeconds < kShortestFade) {
        return TrackEnd::Ending;
    }
    // Onsets in the decline: a fade goes on playing notes, a last chord only rings.
    const double sampleRate = track.sampleRate;
    auto frameAt = [&](std::size_t block) {
        const double sample =
            (static_cast<double>(block) + 1.0) * kLoudnessStepSeconds * sampleRate;
        return static_cast<std::size_t>(std::max(0.0, frames.FrameAtSample(sample)));
    };
    std::vector<double> all(frames.onset.begin(), frames.onset.end());
    const double typicalOnset = Quantile(all, 0.5);
    double sum = 0.0;
    std::size_t count = 0;
    for (std::size_t k = frameAt(full); k < frameAt(last) && k < frames.count; ++k) {
        sum += frames.onset[k];
        ++count;
    }
    const double declineOnset = count == 0 ? 0.0 : sum / count;
    return declineOnset >= kFadeOnsets * typicalOnset ? TrackEnd::Fade : TrackEnd::Ending;
}

}  // namespace loops
