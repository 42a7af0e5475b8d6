#pragma once
// Music made by the loop tests: a kick on every beat, a hat between, a bass and a chord per
// bar, at any beat length in samples (with a fraction), so that a test knows where every beat,
// bar and repeat lies. Repeats are copies of samples, exact to the sample.

#include <cstdint>
#include <vector>

namespace music {

constexpr unsigned kRate = 44100;

struct Style {
    double beat = 22050.0;  // samples
    unsigned seed = 1;      // picks the chords
};

// `bars` bars of 4 beats from the first beat of bar `firstBar` (chords as the seed picks them),
// with the notes of earlier bars ringing in, and `tail` samples after the last bar.
std::vector<float> Bars(const Style& style, int firstBar, int bars, std::int64_t tail = 0);

// A last chord that rings out over about 2.5 s, then silence: an ending.
std::vector<float> FinalChord(const Style& style, std::int64_t length);

// Appends samples[from, to) of `source` to `track`.
void Append(std::vector<float>& track, const std::vector<float>& source, std::int64_t from,
            std::int64_t to);

// Noise and a rising sine sweep: sound that never repeats.
std::vector<float> WhiteNoise(std::int64_t length, unsigned seed);
std::vector<float> Chirp(std::int64_t length, double fromHz, double toHz);

// A click: one sample at +0.9, the next at -0.9.
void PlantClick(std::vector<float>& track, std::int64_t at);

}  // namespace music
