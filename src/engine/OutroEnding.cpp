#include "OutroEnding.h"

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

#include "ReferenceTime.h"

namespace {

constexpr REFERENCE_TIME kLongest = std::numeric_limits<REFERENCE_TIME>::max();

// Lengths are searched as remainders: a length minus the intro, what the filling passes start
// from. Every pass starts afresh from what remains, and takes the longest sequence shorter
// than that as often as it fits; so while no other sequence lies between that one (d) and
// what remains, the remainders r and r - d end alike. That makes the clean remainders
// periodic in the longest sequence, and those up to it built from the clean ones up to the
// next shorter sequence.
class CleanSearch {
  public:
    explicit CleanSearch(const PieceMaterial& arranged)
        : material(arranged), intro(arranged.SampleDuration(arranged.intro)) {
        for (const MeasuredSequence& sequence : material.sequences) {
            if (sequence.duration > 0) {
                sequences.insert(sequence.duration);
            }
        }
    }

    bool IsClean(REFERENCE_TIME length) const {
        const ArrangedLength arranged = ArrangedLengthOf(material, length);
        return arranged.covered && arranged.total == length;
    }

    REFERENCE_TIME Intro() const { return intro; }

    // The longest sequence, or 0 when none plays for any time.
    REFERENCE_TIME Period() const { return sequences.empty() ? 0 : *sequences.rbegin(); }

    // Clean remainders in (0, limit].
    std::vector<REFERENCE_TIME> CleanUpTo(REFERENCE_TIME limit) const {
        auto shorter = sequences.lower_bound(limit);
        if (shorter == sequences.begin()) {
            return CleanWithoutPasses(limit);
        }
        const REFERENCE_TIME d = *std::prev(shorter);
        std::vector<REFERENCE_TIME> clean = CleanUpTo(d);
        const std::size_t base = clean.size();
        for (std::size_t i = 0; i < base; ++i) {
            for (REFERENCE_TIME r = clean[i]; r <= limit - d;) {
                r += d;
                clean.push_back(r);
            }
        }
        return clean;
    }

  private:
    // Where no sequence is shorter than the remainder the arrangement is the intro, at most one
    // filler and the outro; the shortest and the longest remainder show every such total.
    std::vector<REFERENCE_TIME> CleanWithoutPasses(REFERENCE_TIME limit) const {
        std::vector<REFERENCE_TIME> clean;
        for (REFERENCE_TIME probe : {REFERENCE_TIME{1}, limit}) {
            const ArrangedLength arranged = ArrangedLengthOf(material, SaturatingAdd(intro, probe));
            if (!arranged.covered) {
                continue;
            }
            const REFERENCE_TIME r = arranged.total - intro;
            if (r > 0 && r <= limit && std::find(clean.begin(), clean.end(), r) == clean.end() &&
                IsClean(intro + r)) {
                clean.push_back(r);
            }
        }
        return clean;
    }

    const PieceMaterial& material;
    REFERENCE_TIME intro;
    std::set<REFERENCE_TIME> sequences;  // the distinct positive sequence durations
};

// The nearest clean lengths to requested from the clean remainders, repeated every period (a
// period of 0 repeats nothing).
void Nearest(REFERENCE_TIME requested, REFERENCE_TIME intro, REFERENCE_TIME period,
             const std::vector<REFERENCE_TIME>& remainders, OutroEnding& ending) {
    for (REFERENCE_TIME r : remainders) {
        const REFERENCE_TIME first = SaturatingAdd(intro, r);
        REFERENCE_TIME below = first;
        REFERENCE_TIME above = first;
        bool aboveInRange = true;
        if (period > 0 && requested > first) {
            // Neither step leaves the range: first is not negative, below not above requested.
            below = first + (requested - first) / period * period;
            above = below;
            aboveInRange = below == requested || !__builtin_add_overflow(below, period, &above);
        }
        if (below <= requested && (!ending.cleanBelow || below > *ending.cleanBelow)) {
            ending.cleanBelow = below;
        }
        if (aboveInRange && above >= requested &&
            (!ending.cleanAbove || above < *ending.cleanAbove)) {
            ending.cleanAbove = above;
        }
    }
}

}  // namespace

OutroEnding FindOutroEnding(const PieceMaterial& material, REFERENCE_TIME requested) {
    OutroEnding ending;
    ending.arranged = ArrangedLengthOf(material, requested).total;
    // Every arrangement ends with the outro.
    ending.outroStart = ending.arranged - material.SampleDuration(material.outro);
    ending.endsInOutro = requested <= ending.arranged &&
                         (requested > ending.outroStart || requested == ending.arranged);

    const CleanSearch search(material);
    // Every length up to the intro arranges the same list, which ends at the intro at best.
    if (search.IsClean(search.Intro())) {
        Nearest(requested, search.Intro(), 0, {0}, ending);
    }
    // Without a sequence that plays for any time, nothing repeats.
    const REFERENCE_TIME period = search.Period();
    Nearest(requested, search.Intro(), period,
            search.CleanUpTo(period > 0 ? period : kLongest - search.Intro()), ending);
    // Lengths whose arrangement would be too long are refused, however they add up.
    if (ending.cleanBelow && !search.IsClean(*ending.cleanBelow)) {
        ending.cleanBelow.reset();
    }
    if (ending.cleanAbove && !search.IsClean(*ending.cleanAbove)) {
        ending.cleanAbove.reset();
    }
    return ending;
}
