/*
 * Searches a track for pairs of points between which playback can jump back unnoticed. Beat pairs
 * are ranked by how alike the music after them is and thinned to families, each family is tried at
 * several beats, and Place turns a beat pair into sample positions by matching the waveform. A
 * candidate's score is the quality of its seam times how surely the music repeats. Duplicates and
 * multiples of shorter loops are dropped before the list is cut, and outros are sought last.
 * AssessLoop scores a given loop by the same measures without moving it.
 */
#include "LoopSearch.h"

#include <algorithm>
#include <cmath>

#include "Correlation.h"
#include "Statistics.h"

namespace loops {

namespace {

constexpr std::size_t kFollowingBeats = 8;   // the music after a join that must repeat...
constexpr std::size_t kFewestFollowing = 4;  // ...or as much of it as a track's end leaves
constexpr std::size_t kFamilies = 12;
constexpr std::size_t kPlacementsPerFamily = 4;
constexpr std::size_t kPlateauBeats = 64;
// How far the similarity may fall below the family's own while walking back to an earlier
// beginning.
constexpr float kPlateauDrop = 0.03f;

// A candidate repeat: the music from `beat` on against the music from beat + lag on, with
// `following` as their mean similarity.
struct Pair {
    float following;
    std::size_t beat;
    std::size_t lag;
};

// Keeps references to the analysis and the options, so both must outlive it. The background
// similarity is worked out once, on construction, because Repetition and Outro both measure
// against it.
class LoopFinder {
  public:
    LoopFinder(const TrackAnalysis& analysed, const LoopSearchOptions& chosen)
        : track(analysed), options(chosen), similarity(analysed.similarity) {
        background = Background();
    }

    std::vector<LoopCandidate> Find() {
        std::vector<LoopCandidate> found;
        for (const Pair& family : Families()) {
            std::optional<LoopCandidate> best;
            for (std::size_t beat : Placements(family)) {
                std::optional<LoopCandidate> c = Place(beat, family.lag);
                // A later placement has to win by more than a point, so near ties go to the one
                // listed first, usually the earliest beginning.
                if (c && (!best || c->score > best->score + 1.0)) {
                    best = c;
                }
            }
            // Families come in order of similarity, so of two that settle on the same loop the one
            // with the more alike music is kept.
            if (best && !Duplicate(found, *best)) {
                found.push_back(*best);
            }
        }
        std::sort(found.begin(), found.end(), [](const LoopCandidate& a, const LoopCandidate& b) {
            if (std::fabs(a.score - b.score) > 0.5) {
                return a.score > b.score;
            }
            return a.Length() > b.Length();
        });
        // A loop of whole copies of a shorter one that scores as well is that loop again.
        std::vector<LoopCandidate> kept;
        for (const LoopCandidate& c : found) {
            // Compared with everything found, not just with what was kept, so a loop can be
            // dropped for a shorter one that is itself dropped.
            if (!Repeats(found, c)) {
                kept.push_back(c);
            }
        }
        found = std::move(kept);
        if (found.size() > options.top) {
            found.resize(options.top);
        }
        // Done after the cut, since each outro may take several waveform searches and only the
        // returned loops need one.
        for (LoopCandidate& c : found) {
            c.outro = Outro(c);
        }
        return found;
    }

    LoopCandidate Assess(std::int64_t start, std::int64_t end) {
        LoopCandidate c;
        c.loopStart = start;
        c.loopEnd = end;
        c.beats = static_cast<double>(end - start) / track.beatPeriod;
        const std::size_t beat = track.NearestBeat(static_cast<double>(start));
        const std::size_t later = track.NearestBeat(static_cast<double>(end));
        // Ends that fall on the same nearest beat leave no lag to compare, so the repetition, and
        // with it the score, is 0.
        c.repetition = later > beat ? Repetition(Following(beat, later - beat)) : 0.0;
        c.seam = ScoreJump(track, {end, start});
        c.score = c.seam.Score() * c.repetition;
        c.outro = Outro(c);
        return c;
    }

  private:
    std::size_t Beats() const { return similarity.Beats(); }

    // Near the track's end fewer beats are compared: with 100 beats, beat 80 and lag 15, only 5
    // pairs are left. The inner min keeps the unsigned subtraction from wrapping when beat + lag
    // lies past the end.
    float Following(std::size_t beat, std::size_t lag) const {
        const std::size_t count =
            std::min(kFollowingBeats, Beats() - std::min(Beats(), beat + lag));
        return count == 0 ? 0.0f : similarity.Following(beat, beat + lag, count);
    }

    // Rescales similarity so that the background counts as 0 and nine tenths of the way from there
    // to 1 counts as full. With a background of 0.6, a similarity of 0.78 gives 0.18 / 0.36 = 0.5
    // and 0.96 gives 1.
    double Repetition(float following) const {
        return std::clamp((following - background) / (0.9 * (1.0 - background)), 0.0, 1.0);
    }

    // The typical similarity of two beats of the track, most of which do not repeat each other.
    double Background() const {
        std::vector<double> values;
        const std::size_t n = Beats();
        // Thins long tracks to roughly 200 beats each way: 1000 beats are read in steps of 5.
        // Pairs start 4 beats apart because close neighbours tend to sound alike.
        const std::size_t step = std::max<std::size_t>(1, n / 200);
        for (std::size_t i = 0; i < n; i += step) {
            for (std::size_t j = i + 4; j < n; j += step) {
                values.push_back(similarity.At(i, j));
            }
        }
        // The median is held to 0.95 so that 1 - background, a divisor in Repetition, stays above
        // zero even in a very uniform track.
        return values.empty() ? 0.5 : std::min(0.95, Quantile(values, 0.5));
    }

    std::size_t ShortestLag() const {
        // A quarter beat of slack lets a lag fall slightly short of the limit: 10.2 beats still
        // allow a lag of 10, while 10.3 ask for 11.
        const double beats = options.shortestLoop * track.track.sampleRate / track.beatPeriod;
        return std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(beats - 0.25)));
    }

    std::size_t LongestLag() const {
        // Zero or less means no upper limit.
        if (options.longestLoop <= 0.0) {
            return Beats();
        }
        const double beats = options.longestLoop * track.track.sampleRate / track.beatPeriod;
        return static_cast<std::size_t>(std::floor(beats + 0.25));
    }

    // The best beat pairs whose following music is most alike, one per loop: pairs of nearly
    // the same lag whose loops overlap are the same loop placed otherwise.
    std::vector<Pair> Families() const {
        std::vector<Pair> pairs;
        const std::size_t n = Beats();
        for (std::size_t lag = ShortestLag(); lag <= LongestLag() && lag + kFewestFollowing <= n;
             ++lag) {
            // Every pair that leaves at least kFewestFollowing beats after its later point is
            // scored, so the work grows with the square of the beat count.
            for (std::size_t i = 0; i + lag + kFewestFollowing <= n; ++i) {
                pairs.push_back({Following(i, lag), i, lag});
            }
        }
        std::sort(pairs.begin(), pairs.end(),
                  [](const Pair& a, const Pair& b) { return a.following > b.following; });
        std::vector<Pair> families;
        for (const Pair& p : pairs) {
            if (families.size() >= kFamilies) {
                break;
            }
            // With a family at beat 40 and lag 32, a pair at beat 50 and lag 33 is the same loop,
            // while one at beat 80 and lag 32 starts a new family. Since pairs come best first,
            // each family is represented by its best pair.
            const bool taken = std::any_of(families.begin(), families.end(), [&](const Pair& f) {
                const std::size_t lagDifference = p.lag > f.lag ? p.lag - f.lag : f.lag - p.lag;
                const std::size_t distance = p.beat > f.beat ? p.beat - f.beat : f.beat - p.beat;
                return lagDifference <= 1 && distance < std::max(p.lag, f.lag);
            });
            if (!taken) {
                families.push_back(p);
            }
        }
        return families;
    }

    // Where a family's loop may begin: the first beat from which its repeat holds, bars on from
    // there, and the beat where it holds best.
    std::vector<std::size_t> Placements(const Pair& family) const {
        std::size_t first = family.beat;
        // Walks back as long as the repeat stays nearly as good as at the family's beat, to find
        // where it sets in, at most kPlateauBeats beats away.
        while (first > 0 && family.beat - first < kPlateauBeats &&
               Following(first - 1, family.lag) >= family.following - kPlateauDrop) {
            --first;
        }
        std::vector<std::size_t> beats;
        // Leaves a slot for the family's own beat. With first at 20 and the family at 40 the list
        // becomes 20, 24, 28, 40, and then 41 from the last step. As first never exceeds the
        // family's beat, at least one entry is added and back() is valid.
        for (std::size_t b = first; b <= family.beat && beats.size() + 1 < kPlacementsPerFamily;
             b += 4) {
            beats.push_back(b);
        }
        if (beats.back() != family.beat) {
            beats.push_back(family.beat);
        }
        // A repeat that begins between beats is caught from the beat after.
        if (family.beat + family.lag + 1 < Beats()) {
            beats.push_back(family.beat + 1);
        }
        return beats;
    }

    // Turns a beat pair into sample positions. The beats only give a guess; the period comes from
    // the waveform match, and the start is moved if the repeat proves exact. The caller keeps beat
    // + lag within the beats.
    std::optional<LoopCandidate> Place(std::size_t beat, std::size_t lag) const {
        const std::int64_t frames = track.track.Frames();
        const float* x = track.track.mono.data();
        const auto window = 2 * static_cast<std::int64_t>(track.frames.frameSize);
        const auto radius = static_cast<std::int64_t>(track.frames.frameSize);
        const auto start = static_cast<std::int64_t>(std::llround(track.beats[beat]));
        const auto guess = static_cast<std::int64_t>(std::llround(track.beats[beat + lag]));
        if (start < 0 || start + window > frames || guess + radius + 2 * window > frames) {
            return std::nullopt;
        }
        // The period is measured a quarter beat on, inside the repeat even when the beat was
        // placed a little early, or else a beat later, past a repeat's beginning.
        Lag match;
        std::int64_t measuredAt = start;
        for (double beats : {0.25, 1.25}) {
            const auto offset = static_cast<std::int64_t>(beats * track.beatPeriod);
            if (guess + offset + radius + window > frames) {
                break;
            }
            const Lag tried = BestMatch(x, frames, start + offset, window, guess + offset, radius);
            if (tried.correlation > match.correlation) {
                // Taking the offset off again refers the match to the beat itself. With start
                // 10000, offset 5000 and a match at 105200, match.start is 100200 and the period
                // 90200.
                match = {tried.start - offset, tried.correlation};
                measuredAt = start + offset;
            }
        }
        const std::int64_t period = match.start - start;
        LoopCandidate c;
        c.loopStart = start;
        const auto beatLength = static_cast<std::int64_t>(track.beatPeriod);
        // Walks back from where the period was measured, as far as four beats before the beat. The
        // result may also lie after the beat, when the repeat sets in late.
        const std::optional<std::int64_t> exact =
            ExactRepeatStart(x, frames, measuredAt, period, start - 4 * beatLength);
        if (exact) {
            c.loopStart = *exact;
        }
        // Too early a start moves on by one whole period, which keeps the length and puts both
        // ends one copy later.
        if (c.loopStart < options.shortestIntro) {
            c.loopStart += period;
        }
        c.loopEnd = c.loopStart + period;
        if (c.loopEnd + window > frames || period < 1) {
            return std::nullopt;
        }
        c.beats = static_cast<double>(period) / track.beatPeriod;
        c.repetition = Repetition(Following(beat, lag));
        c.seam = ScoreJump(track, {c.loopEnd, c.loopStart});
        c.score = c.seam.Score() * c.repetition;
        return c;
    }

    // True when c is about a whole number of copies of a shorter loop that overlaps it and scores
    // no more than half a point less. With a beat of 20000 samples, 803000 against 400000 is
    // 2.0075 copies, off by 3000 samples and within the 5000 allowed. Requiring more than 1.5
    // copies keeps a loop from matching itself.
    bool Repeats(const std::vector<LoopCandidate>& found, const LoopCandidate& c) const {
        return std::any_of(found.begin(), found.end(), [&](const LoopCandidate& shorter) {
            const double copies =
                static_cast<double>(c.Length()) / static_cast<double>(shorter.Length());
            const bool whole =
                copies > 1.5 &&
                std::fabs(copies - std::round(copies)) * shorter.Length() < track.beatPeriod / 4.0;
            const bool overlapping = shorter.loopStart < c.loopEnd && c.loopStart < shorter.loopEnd;
            return whole && overlapping && shorter.score >= c.score - 0.5;
        });
    }

    bool Duplicate(const std::vector<LoopCandidate>& found, const LoopCandidate& c) const {
        return std::any_of(found.begin(), found.end(), [&](const LoopCandidate& f) {
            const bool sameLength =
                std::fabs(static_cast<double>(f.Length() - c.Length())) < track.beatPeriod / 4.0;
            const bool overlapping = f.loopStart < c.loopEnd && c.loopStart < f.loopEnd;
            return sameLength && overlapping;
        });
    }

    // The outro: the track from the last point where the loop's repeat still holds (a whole
    // number of loops after its end, so that the jump into it sounds as the track does there)
    // to its end, when the track ends with an ending of its own.
    std::optional<LoopOutro> Outro(const LoopCandidate& c) const {
        if (track.end != TrackEnd::Ending) {
            return std::nullopt;
        }
        const std::int64_t frames = track.track.Frames();
        const std::int64_t period = c.Length();
        // Halfway from the background to a perfect match: with a background of 0.6 a beat must
        // reach 0.8.
        const double holds = background + 0.5 * (1.0 - background);
        const std::size_t beat = track.NearestBeat(static_cast<double>(c.loopStart));
        const std::size_t later = track.NearestBeat(static_cast<double>(c.loopEnd));
        // The repeat holds on while no two beats in a row fail it.
        std::size_t k = 0;
        auto holdsAt = [&](std::size_t at) {
            return later + at < Beats() && similarity.At(beat + at, later + at) >= holds;
        };
        // A single failing beat is passed over if the next one holds, so k ends on the first of
        // two failures. Past the last beat holdsAt is false, which ends the loop.
        while (holdsAt(k) || holdsAt(k + 1)) {
            ++k;
        }
        const double repeatEnds =
            later + k < Beats() ? track.beats[later + k] : static_cast<double>(frames);
        const auto window = 2 * static_cast<std::int64_t>(track.frames.frameSize);
        const auto radius = static_cast<std::int64_t>(track.frames.frameSize);
        // The jump into the outro must be usable in itself and at least four fifths as good as the
        // loop's own seam: a seam of 90 asks for 72.
        const double threshold = std::max(kUsableScore, 0.8 * c.seam.Score());
        // A beat's placement may fall a little short of the copy's end.
        const double copies =
            (repeatEnds - static_cast<double>(c.loopEnd)) / static_cast<double>(period);
        // Tries the latest copy first and works back. The added tenth rounds 2.93 copies up to 3
        // but leaves 2.8 at 2.
        for (auto m = static_cast<std::int64_t>(std::floor(copies + 0.1)); m > 0; --m) {
            const std::int64_t guess = c.loopEnd + m * period;
            // Counts the search radius in, so that even the latest possible match leaves more than
            // the shortest outro.
            if (guess + radius >= frames - options.shortestOutro) {
                continue;
            }
            // Aligns the music leading up to each point rather than what follows, because the
            // track may already depart from the loop after it. Adding the window then gives the
            // point itself.
            const Lag match = BestMatch(track.track.mono.data(), frames, c.loopEnd - window, window,
                                        guess - window, radius);
            const std::int64_t start = match.start + window;
            const SeamParts seam = ScoreJumpInto(track, {c.loopEnd, start});
            if (seam.Score() >= threshold) {
                return LoopOutro{start, frames, seam.Score()};
            }
        }
        if (frames - c.loopEnd < options.shortestOutro) {
            return std::nullopt;
        }
        // No jump is good enough, so playback simply runs on past the loop's end; with nothing to
        // join, the seam counts as perfect.
        return LoopOutro{c.loopEnd, frames, 100.0};
    }

    const TrackAnalysis& track;
    const LoopSearchOptions& options;
    const BeatSimilarity& similarity;
    double background = 0.5;
};

}  // namespace

std::vector<LoopCandidate> FindLoops(const TrackAnalysis& track, const LoopSearchOptions& options) {
    return LoopFinder(track, options).Find();
}

// The positions are taken as given, and of the options only the shortest outro has an effect here.
LoopCandidate AssessLoop(const TrackAnalysis& track, std::int64_t loopStart, std::int64_t loopEnd,
                         const LoopSearchOptions& options) {
    return LoopFinder(track, options).Assess(loopStart, loopEnd);
}

}  // namespace loops
