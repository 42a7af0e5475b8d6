#include "Arrangement.h"

#include <limits>

namespace {

// Walks the arrangement for requested: place(ids, times) for the intro and the outro (as lists
// of one id) and for every sequence taken, times in a row. Room for the outro is always kept.
// False when the filling stopped at the entry limit.
template <typename Place>
bool Arrange(const PieceMaterial& material, REFERENCE_TIME requested, Place place) {
    std::size_t placed = 1;
    place(std::vector<SampleId>{material.intro}, 1);
    REFERENCE_TIME remaining =
        SaturatingSubtract(requested, material.SampleDuration(material.intro));
    const REFERENCE_TIME outroDuration = material.SampleDuration(material.outro);
    const auto& sequences = material.sequences;
    auto fits = [&placed](std::size_t entries, std::uint64_t times) {
        const std::size_t room = kMaxArrangedEntries - 1 - placed;
        return entries == 0 || times <= room / entries;
    };

    bool tooLong = false;
    for (;;) {
        // The longest sequence shorter than what remains; the lowest index among equals.
        REFERENCE_TIME best = 0;
        std::size_t chosen = sequences.size();
        for (std::size_t i = 0; i < sequences.size(); ++i) {
            if (sequences[i].duration < remaining && sequences[i].duration > best) {
                best = sequences[i].duration;
                chosen = i;
            }
        }
        if (chosen == sequences.size()) {
            break;
        }
        // Taken once, then again while what remains is still longer than it.
        const std::uint64_t times = static_cast<std::uint64_t>((remaining - 1) / best);
        const std::vector<SampleId>& ids = sequences[chosen].ids;
        if (!fits(ids.size(), times)) {
            tooLong = true;
            break;
        }
        place(ids, times);
        placed += ids.size() * times;
        remaining -= static_cast<REFERENCE_TIME>(times) * best;
    }

    if (!tooLong && remaining > outroDuration) {
        // The shortest sequence, zero-length ones included, fills the gap before the outro.
        REFERENCE_TIME best = std::numeric_limits<REFERENCE_TIME>::max();
        std::size_t chosen = sequences.size();
        for (std::size_t i = 0; i < sequences.size(); ++i) {
            if (sequences[i].duration < best) {
                best = sequences[i].duration;
                chosen = i;
            }
        }
        if (chosen != sequences.size()) {
            if (fits(sequences[chosen].ids.size(), 1)) {
                place(sequences[chosen].ids, 1);
                placed += sequences[chosen].ids.size();
            } else {
                tooLong = true;
            }
        }
    }
    place(std::vector<SampleId>{material.outro}, 1);
    return !tooLong;
}

}  // namespace

Arrangement ArrangePiece(const PieceMaterial& material, REFERENCE_TIME requested) {
    Arrangement arrangement;
    arrangement.requested = requested;
    std::vector<ArrangedEntry>& entries = arrangement.entries;
    REFERENCE_TIME& total = arrangement.total;
    arrangement.tooLong =
        !Arrange(material, requested, [&](const std::vector<SampleId>& ids, std::uint64_t times) {
            for (std::uint64_t i = 0; i < times; ++i) {
                for (SampleId id : ids) {
                    const REFERENCE_TIME duration = material.SampleDuration(id);
                    entries.push_back({id, total, duration});
                    total = SaturatingAdd(total, duration);
                }
            }
        });
    arrangement.covered = !arrangement.tooLong && total >= requested;
    return arrangement;
}

ArrangedLength ArrangedLengthOf(const PieceMaterial& material, REFERENCE_TIME requested) {
    ArrangedLength length;
    const bool fits =
        Arrange(material, requested, [&](const std::vector<SampleId>& ids, std::uint64_t times) {
            REFERENCE_TIME once = 0;
            for (SampleId id : ids) {
                once = SaturatingAdd(once, material.SampleDuration(id));
            }
            // Playing times are never negative, so the sum saturates only upwards.
            const REFERENCE_TIME room = std::numeric_limits<REFERENCE_TIME>::max() - length.total;
            length.total = once > 0 && times > static_cast<std::uint64_t>(room / once)
                               ? std::numeric_limits<REFERENCE_TIME>::max()
                               : length.total + static_cast<REFERENCE_TIME>(times) * once;
        });
    length.covered = fits && length.total >= requested;
    return length;
}
