/*
 * Rates a seam by measuring the same things twice, at the join in the heard signal and at the
 * natural point in the track, and turning the surplus change into parts between 0 and 1. ScoreJump
 * and ScoreJumpInto choose the natural point, ScoreTrackJump splices the track's samples into a
 * short heard signal, and ScoreSeam does the measuring. Surpluses are counted in units of the
 * track's own variation, so a restless track forgives more than a steady one. Each call builds its
 * own Measures, so no state passes between seams.
 */
#include "SeamScore.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "BeatGrid.h"
#include "Chroma.h"
#include "Correlation.h"
#include "Loudness.h"
#include "MagnitudeTransform.h"
#include "MelBands.h"
#include "Transients.h"

namespace loops {

namespace {

constexpr std::size_t kTransientWindowsEachSide = 16;  // near the join
constexpr std::size_t kPeakReach = 4;                  // windows a peak stands above
constexpr double kSilentEnergy = 1e-9;                 // mean square below -90 dBFS
constexpr double kSteadyBeat = 0.005;                  // seconds a beat may stray unheard

// A part from how many of the track's own spreads a change exceeds what the track does.
double Part(double excess) {
    // No excess gives 1, one unit about 0.61, two about 0.14, so small surpluses cost little and
    // large ones nearly veto the seam.
    return std::exp(-0.5 * excess * excess);
}

// A signal with its length, read as silence outside it.
struct Signal {
    const float* samples;
    std::int64_t length;

    // The result has count samples even where the range leaves the signal, so spans taken around
    // two different points stay aligned.
    std::vector<float> Span(std::int64_t first, std::int64_t count) const {
        std::vector<float> out(static_cast<std::size_t>(std::max<std::int64_t>(0, count)), 0.0f);
        for (std::int64_t i = 0; i < count; ++i) {
            const std::int64_t at = first + i;
            if (at >= 0 && at < length) {
                out[static_cast<std::size_t>(i)] = samples[at];
            }
        }
        return out;
    }
};

double MeanSquare(const std::vector<float>& v) {
    double sum = 0.0;
    for (float x : v) {
        sum += static_cast<double>(x) * x;
    }
    return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
}

// Correlation of two stretches, with silence matching silence.
double Match(const std::vector<float>& a, const std::vector<float>& b) {
    const bool silentA = MeanSquare(a) < kSilentEnergy;
    const bool silentB = MeanSquare(b) < kSilentEnergy;
    // Near-silence has too little energy for a meaningful correlation, so it is settled here:
    // sound against silence scores 0.
    if (silentA || silentB) {
        return silentA && silentB ? 1.0 : 0.0;
    }
    return NormalizedCorrelation(a.data(), b.data(), static_cast<std::int64_t>(a.size()));
}

// Holds the transform and filters for one seam, so that all its measurements use the track's
// analysis frame size and rate.
class Measures {
  public:
    explicit Measures(const TrackAnalysis& analysed)
        : track(analysed),
          spectrum(analysed.frames.frameSize),
          mel(analysed.frames.frameSize, analysed.track.sampleRate),
          chroma(analysed.frames.frameSize, analysed.track.sampleRate) {}

    std::vector<float> Bands(const Signal& s, std::int64_t first) {
        // A vector of its own lets two results live in one expression, though both come through
        // the same spectrum buffer.
        std::vector<float> bands(kMelBands);
        mel.PowersDb(spectrum.Magnitudes(s.samples, s.length, first), bands.data());
        return bands;
    }

    // The chroma of [first, first + count), from abutting frames.
    std::vector<float> ChromaOf(const Signal& s, std::int64_t first, std::int64_t count) {
        std::vector<float> sum(kPitchClasses, 0.0f);
        const int size = spectrum.FrameSize();
        // The first frame is taken even when count is shorter than a frame; later ones must fit
        // whole. With frames of 2048 and a count of 5000, two are added and the last 904 samples
        // are left out.
        for (std::int64_t at = first; at == first || at + size <= first + count; at += size) {
            chroma.Add(spectrum.Magnitudes(s.samples, s.length, at), sum.data());
        }
        return sum;
    }

    double Loudness(const Signal& s, std::int64_t first, std::int64_t count) {
        const std::vector<float> block = s.Span(first, count);
        return BlockLoudness(block.data(), count, track.track.sampleRate);
    }

  private:
    const TrackAnalysis& track;
    MagnitudeTransform spectrum;
    MelBands mel;
    Chroma chroma;
};

}  // namespace

SeamParts ScoreSeam(const TrackAnalysis& track, const float* heardSamples, std::int64_t heardLength,
                    std::int64_t join, Jump jump, std::int64_t natural, bool repeated) {
    const Signal heard{heardSamples, heardLength};
    const Signal source{track.track.mono.data(), track.track.Frames()};
    const TrackVariation& v = track.variation;
    const unsigned rate = track.track.sampleRate;
    Measures measures(track);
    SeamParts parts;

    const std::int64_t window = 2 * static_cast<std::int64_t>(track.frames.frameSize);
    // One side of a jump inside the track is the track itself and matches fully, so the smaller
    // value is that of the side the jump changed.
    parts.correlation =
        std::min(Match(heard.Span(join - window, window), source.Span(natural - window, window)),
                 Match(heard.Span(join, window), source.Span(natural, window)));
    // A correlation of 0.2 or less gives 0, 0.55 gives 0.5, and 0.9 or more gives 1.
    parts.match = std::clamp((parts.correlation - 0.2) / 0.7, 0.0, 1.0);

    const std::int64_t frame = track.frames.frameSize;
    const float floorDb = track.frames.floorDb;
    const double spectralChange = BandDistance(measures.Bands(heard, join - frame).data(),
                                               measures.Bands(heard, join).data(), floorDb);
    const double naturalChange = BandDistance(measures.Bands(source, natural - frame).data(),
                                              measures.Bands(source, natural).data(), floorDb);
    const double spectralExcess = v.spectral.Excess(spectralChange, naturalChange, 0.5);
    // Clicks: transient windows near the join that stand above the windows a few ms around them
    // by more than the track's own do there. Peaks, not levels: another encoding of the same
    // music smears its attacks but adds none.
    const std::int64_t tw = TransientWindow(rate);
    // This makes 40 windows, 20 on each side, with the join on the boundary between windows 19 and
    // 20. The track's windows are laid out the same way around natural, so equal indices can be
    // compared.
    const std::size_t windows = 2 * (kTransientWindowsEachSide + kPeakReach);
    const std::int64_t first =
        join - static_cast<std::int64_t>(kTransientWindowsEachSide + kPeakReach) * tw;
    const std::vector<double> heardClicks =
        TransientEnergies(heard.samples, heard.length, first, tw, windows);
    const std::vector<double> naturalClicks =
        TransientEnergies(source.samples, source.length, natural - (join - first), tw, windows);
    auto peak = [](const std::vector<double>& e, std::size_t w) {
        double around = -1e9;
        // The windows directly beside w are skipped, so an attack that spills into its neighbour
        // still counts as a peak.
        for (std::size_t k = 2; k <= kPeakReach; ++k) {
            around = std::max({around, e[w - k], e[w + k]});
        }
        return e[w] - around;
    };
    double clickRise = 0.0;
    // Only the inner 32 windows are tested; the outer four at each end serve as surroundings and
    // keep w - k and w + k in range.
    for (std::size_t w = kPeakReach; w + kPeakReach < windows; ++w) {
        // A dip in the track counts as 0, as subtracting a negative peak would inflate the rise.
        clickRise =
            std::max(clickRise, peak(heardClicks, w) - std::max(0.0, peak(naturalClicks, w)));
    }
    const double clickUnit = std::max(v.transient.large, 1.0);
    // The first two units are free: with a unit of 3, a rise of 9 leaves an excess of 1.
    const double clickExcess = std::max(0.0, clickRise - 2.0 * clickUnit) / clickUnit;
    // The worse of the two counts, so a click that also shifts the spectrum is not punished twice.
    parts.spectral = Part(std::max(spectralExcess, clickExcess));

    const auto block = static_cast<std::int64_t>(kLoudnessBlockSeconds * rate);
    const double before = measures.Loudness(heard, join - block, block);
    const double after = measures.Loudness(heard, join, block);
    const double naturalStep = std::fabs(measures.Loudness(source, natural, block) -
                                         measures.Loudness(source, natural - block, block));
    // The sign is kept for the caller, positive when the music gets louder, while the score uses
    // the size alone.
    parts.loudnessStep = after - before;
    parts.loudness = Part(v.loudness.Excess(std::fabs(parts.loudnessStep), naturalStep, 0.5));

    // At least one frame long, since a chroma needs a whole frame on its own side of the join.
    const auto beat = static_cast<std::int64_t>(std::max(track.beatPeriod, 1.0 * frame));
    const double harmonyChange = ChromaDistance(measures.ChromaOf(heard, join - beat, beat).data(),
                                                measures.ChromaOf(heard, join, beat).data());
    const double naturalHarmony =
        ChromaDistance(measures.ChromaOf(source, natural - beat, beat).data(),
                       measures.ChromaOf(source, natural, beat).data());
    parts.harmony = Part(v.harmony.Excess(harmonyChange, naturalHarmony, 0.02));

    // A seam heard once may stumble where the track itself does; a loop's seam, heard on
    // every pass, is judged against the track's steadiness only.
    parts.beatShift =
        BeatShift(track.beats, static_cast<double>(jump.from), static_cast<double>(jump.to), rate);
    const double naturalShift = repeated
                                    ? 0.0
                                    : std::fabs(BeatShift(track.beats, static_cast<double>(natural),
                                                          static_cast<double>(natural), rate));
    // kSteadyBeat keeps the tolerance above zero for the division below. With a tolerance of 5 ms,
    // a shift of 10 ms is an excess of 1 and gives about 0.61.
    const double tolerance = std::max({naturalShift, v.beatJitter, kSteadyBeat});
    parts.beat = Part(std::max(0.0, std::fabs(parts.beatShift) - tolerance) / tolerance);
    return parts;
}

namespace {

SeamParts ScoreTrackJump(const TrackAnalysis& track, Jump jump, std::int64_t natural,
                         bool repeated) {
    // Long enough for the spectral, loudness and harmony spans of ScoreSeam plus a spare frame, as
    // anything beyond the spliced signal would read as silence. At 44100 Hz with frames of 2048
    // and a beat of 22050 samples, it is 24098.
    const std::int64_t reach =
        std::max<std::int64_t>(
            {2 * static_cast<std::int64_t>(track.frames.frameSize),
             static_cast<std::int64_t>(kLoudnessBlockSeconds * track.track.sampleRate),
             static_cast<std::int64_t>(track.beatPeriod)}) +
        track.frames.frameSize;
    const Signal source{track.track.mono.data(), track.track.Frames()};
    // Exactly reach samples come before the jump, padded with silence at the track's start if need
    // be, so the join lies at index reach.
    std::vector<float> heard = source.Span(jump.from - reach, reach);
    const std::vector<float> after = source.Span(jump.to, reach);
    heard.insert(heard.end(), after.begin(), after.end());
    return ScoreSeam(track, heard.data(), static_cast<std::int64_t>(heard.size()), reach, jump,
                     natural, repeated);
}

}  // namespace

SeamParts ScoreJump(const TrackAnalysis& track, Jump jump) {
    // With natural at jump.from, the music before the join is identical on both sides and the
    // comparison rests on what follows.
    return ScoreTrackJump(track, jump, jump.from, true);
}

SeamParts ScoreJumpInto(const TrackAnalysis& track, Jump jump) {
    // With natural at jump.to, the music after the join is identical instead, and what led up to
    // it is compared.
    return ScoreTrackJump(track, jump, jump.to, false);
}

}  // namespace loops
