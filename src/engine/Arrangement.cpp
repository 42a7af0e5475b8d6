#include <cmath>
#include <limits>
#include <utility>

#include "LuSeamlessEngine.h"
#include "ReferenceTime.h"

namespace {

// Samples per channel that a file delivers, from its playing time: the measurement counts them
// at 44.1 kHz and rounds to the nearest unit, far less than a sample.
std::int64_t SamplesOf(REFERENCE_TIME duration) {
    return std::llround(static_cast<double>(duration) * 44100.0 / 10000000.0);
}

}  // namespace

std::int64_t CLuSeamlessEngine::SampleFrames(SampleId id) const {
    return SamplesOf(SampleDuration(id));
}

bool CLuSeamlessEngine::Arrange(REFERENCE_TIME duration) {
    return !started && ArrangePlayList(duration);
}

bool CLuSeamlessEngine::Rearrange(REFERENCE_TIME duration) {
    if (!started) {
        return false;
    }
    std::vector<SampleId> list;
    std::vector<std::int64_t> ends;
    list.swap(PlayList);
    ends.swap(playListSampleEnds);
    const REFERENCE_TIME previous = requestedDuration;
    if (!ArrangePlayList(duration)) {
        // Playback goes on in the piece it had, from where it stood.
        PlayList = std::move(list);
        playListSampleEnds = std::move(ends);
        requestedDuration = previous;
        return false;
    }
    StopPlayback();
    return StartPlayback();
}

bool CLuSeamlessEngine::ArrangePlayList(REFERENCE_TIME duration) {
    PlayList.clear();
    requestedDuration = duration;

    PlayList.push_back(document.IntroSampleId);
    REFERENCE_TIME remaining = SaturatingSubtract(duration, SampleDuration(document.IntroSampleId));
    const REFERENCE_TIME outroDuration = SampleDuration(document.OutroSampleId);
    // Room for the outro is kept, so the list always ends with it.
    auto fits = [this](std::size_t entries, std::uint64_t times) {
        std::size_t room = kMaxPlayListEntries - 1 - PlayList.size();
        return entries == 0 || times <= room / entries;
    };
    auto append = [this](const std::vector<SampleId>& sequence, std::uint64_t times) {
        for (std::uint64_t i = 0; i < times; ++i) {
            PlayList.insert(PlayList.end(), sequence.begin(), sequence.end());
        }
    };

    bool tooLong = false;
    for (;;) {
        // The longest sequence shorter than what remains; the lowest index among equals.
        REFERENCE_TIME best = 0;
        std::size_t chosen = SequenceDurations.size();
        for (std::size_t i = 0; i < SequenceDurations.size(); ++i) {
            if (SequenceDurations[i] < remaining && SequenceDurations[i] > best) {
                best = SequenceDurations[i];
                chosen = i;
            }
        }
        if (chosen == SequenceDurations.size()) {
            break;
        }
        // Appended once, then again while what remains is still longer than it.
        std::uint64_t times = static_cast<std::uint64_t>((remaining - 1) / best);
        const std::vector<SampleId>& sequence = document.SequenceList[chosen];
        if (!fits(sequence.size(), times)) {
            tooLong = true;
            break;
        }
        append(sequence, times);
        remaining -= static_cast<REFERENCE_TIME>(times) * best;
    }

    if (!tooLong && remaining > outroDuration) {
        // The shortest sequence, zero-length ones included, fills the gap before the outro.
        REFERENCE_TIME best = std::numeric_limits<REFERENCE_TIME>::max();
        std::size_t chosen = SequenceDurations.size();
        for (std::size_t i = 0; i < SequenceDurations.size(); ++i) {
            if (SequenceDurations[i] < best) {
                best = SequenceDurations[i];
                chosen = i;
            }
        }
        if (chosen != SequenceDurations.size()) {
            const std::vector<SampleId>& sequence = document.SequenceList[chosen];
            if (fits(sequence.size(), 1)) {
                append(sequence, 1);
            } else {
                tooLong = true;
            }
        }
    }

    PlayList.push_back(document.OutroSampleId);
    playListSampleEnds.clear();
    playListSampleEnds.reserve(PlayList.size());
    std::int64_t samples = 0;
    for (SampleId id : PlayList) {
        samples = SaturatingAdd(samples, SamplesOf(SampleDuration(id)));
        playListSampleEnds.push_back(samples);
    }
    return !tooLong && CoversRequestedDuration();
}

bool CLuSeamlessEngine::CoversRequestedDuration() const {
    return ArrangedDuration() >= requestedDuration;
}

REFERENCE_TIME CLuSeamlessEngine::ArrangedDuration() const {
    REFERENCE_TIME total = 0;
    for (SampleId id : PlayList) {
        total = SaturatingAdd(total, SampleDuration(id));
    }
    return total;
}
