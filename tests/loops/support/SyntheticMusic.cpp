/*
 * Makes the sounds the loop tests search: bars of simple music, a closing chord, noise, a sweep
 * and clicks. Notes are picked by hashing seed, bar and beat, and the noise comes from a seeded
 * generator, so the same arguments give the same samples on every run. Bars and FinalChord mix
 * voices by adding them into a zeroed buffer, and the voice helpers drop what falls outside it.
 * Append then splices stretches of such buffers into a track.
 */
#include "SyntheticMusic.h"

#include <cmath>

namespace music {

namespace {

const double kTwoPi = 2.0 * std::acos(-1.0);

// Note 69 is 440 Hz and 12 notes make an octave, so 57 gives 220 Hz.
double MidiHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// A small linear congruential generator, the same on every machine.
struct Noise {
    std::uint32_t state;
    float Next() {
        state = state * 1664525u + 1013904223u;
        // Keeps the upper 24 bits, which a float holds exactly, and maps them from -1 up to just
        // below 1.
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

// bar * 4 + beat numbers the beats in a row, so bar 0 beat 3 is 3 and bar 1 beat 0 is 4. Negative
// bars occur in Bars' lead-in; they wrap when made unsigned, which is well defined.
std::uint32_t Mix(unsigned seed, int bar, int beat) {
    std::uint32_t mix =
        seed * 2654435761u ^ (static_cast<std::uint32_t>(bar * 4 + beat) + 0x9e3779b9u);
    mix ^= mix >> 16;
    mix *= 0x85ebca6bu;
    mix ^= mix >> 13;
    mix *= 0xc2b2ae35u;
    mix ^= mix >> 16;
    return mix;
}

int ChordRoot(unsigned seed, int bar) {
    static const int kRoots[] = {57, 53, 60, 55, 62, 52, 59, 50};
    return kRoots[Mix(seed, bar, 0) % 8];
}

// A melody note on every beat, from the chord's scale.
int MelodyNote(unsigned seed, int bar, int beat) {
    static const int kSteps[] = {0, 2, 4, 7, 9, 12, 14, 16};
    // Uses the hash from bit 8 up, because ChordRoot uses its lowest bits: on beat 0 both get the
    // same hash, and the step would otherwise follow from the root. Root 57 with step 7 gives note
    // 76.
    return ChordRoot(seed, bar) + 12 + kSteps[(Mix(seed, bar, beat) >> 8) % 8];
}

void AddTone(std::vector<float>& out, std::int64_t at, double hz, double amplitude, double decay,
             std::int64_t length) {
    for (std::int64_t i = 0; i < length; ++i) {
        const std::int64_t t = at + i;
        if (t < 0) {
            // Skips the frame but not the time: a note begun before the buffer enters it with the
            // phase and loudness it has reached by then.
            continue;
        }
        if (t >= static_cast<std::int64_t>(out.size())) {
            break;
        }
        const double s = static_cast<double>(i) / kRate;
        // Rises over 4 ms so that the note does not start with a click, then falls to about 37%
        // after decay seconds.
        const double envelope = std::min(1.0, s / 0.004) * std::exp(-s / decay);
        out[static_cast<std::size_t>(t)] +=
            static_cast<float>(amplitude * envelope *
                               (std::sin(kTwoPi * hz * s) + 0.4 * std::sin(2.0 * kTwoPi * hz * s) +
                                0.2 * std::sin(3.0 * kTwoPi * hz * s)));
    }
}

void AddKick(std::vector<float>& out, std::int64_t at) {
    double phase = 0.0;
    for (std::int64_t i = 0; i < kRate / 8; ++i) {
        const std::int64_t t = at + i;
        if (t < 0 || t >= static_cast<std::int64_t>(out.size())) {
            continue;
        }
        const double s = static_cast<double>(i) / kRate;
        // The pitch drops from 140 Hz towards 50 Hz, about 83 Hz after 20 ms, so the phase is
        // summed frame by frame.
        phase += kTwoPi * (50.0 + 90.0 * std::exp(-s / 0.02)) / kRate;
        out[static_cast<std::size_t>(t)] +=
            static_cast<float>(0.5 * std::exp(-s / 0.04) * std::sin(phase));
    }
}

void AddHat(std::vector<float>& out, std::int64_t at) {
    // Seeded anew for each hat, so all hats are the same and repeated bars stay identical.
    Noise noise{12345u};
    float previous = 0.0f;
    for (std::int64_t i = 0; i < kRate / 40; ++i) {
        const std::int64_t t = at + i;
        // Drawn before the range check, so a hat cut off by the buffer's start keeps its sequence.
        const float white = noise.Next();
        const float high = white - previous;  // a rough high-pass
        previous = white;
        if (t < 0 || t >= static_cast<std::int64_t>(out.size())) {
            continue;
        }
        const double s = static_cast<double>(i) / kRate;
        out[static_cast<std::size_t>(t)] += static_cast<float>(0.12 * std::exp(-s / 0.008) * high);
    }
}

}  // namespace

std::vector<float> Bars(const Style& style, int firstBar, int bars, std::int64_t tail) {
    const auto length = static_cast<std::int64_t>(std::llround(bars * 4 * style.beat)) + tail;
    std::vector<float> out(static_cast<std::size_t>(length), 0.0f);
    // Notes from two bars before ring into the first.
    for (int bar = firstBar - 2; bar < firstBar + bars + 1; ++bar) {
        const int root = ChordRoot(style.seed, bar);
        for (int beat = 0; beat < 4; ++beat) {
            const double position = ((bar - firstBar) * 4 + beat) * style.beat;
            // Rounded from the exact position each time, so errors do not add up: beats of 100.4
            // frames fall on 0, 100, 201 and 301.
            const auto at = static_cast<std::int64_t>(std::llround(position));
            const auto offbeat = static_cast<std::int64_t>(std::llround(position + style.beat / 2));
            AddKick(out, at);
            AddHat(out, offbeat);
            if (beat % 2 == 0) {
                AddTone(out, at, MidiHz(root - 12), 0.10, 0.25, kRate / 2);
            }
            AddTone(out, at, MidiHz(MelodyNote(style.seed, bar, beat)), 0.05, 0.3, kRate / 2);
        }
        const auto at = static_cast<std::int64_t>(std::llround((bar - firstBar) * 4 * style.beat));
        for (int interval : {0, 4, 7}) {
            // The chord lasts 3 s, longer than a bar at most tempos, which is what the two bars of
            // lead-in are for. They cover it up to 160 beats a minute; faster music would need
            // more.
            AddTone(out, at, MidiHz(root + interval), 0.06, 0.9, 3 * kRate);
        }
    }
    return out;
}

std::vector<float> FinalChord(const Style& style, std::int64_t length) {
    std::vector<float> out(static_cast<std::size_t>(length), 0.0f);
    const int root = ChordRoot(style.seed, 0);
    AddKick(out, 0);
    for (int interval : {-12, 0, 4, 7, 12}) {
        // The tones stop after 4 s at the latest; a longer buffer stays silent from there on.
        AddTone(out, 0, MidiHz(root + interval), 0.07, 0.5,
                std::min<std::int64_t>(length, 4 * kRate));
    }
    return out;
}

void Append(std::vector<float>& track, const std::vector<float>& source, std::int64_t from,
            std::int64_t to) {
    // Takes frames from up to but not including to. Both must lie within source, and source must
    // not be track itself, since insert cannot take a vector's own iterators.
    track.insert(track.end(), source.begin() + from, source.begin() + to);
}

std::vector<float> WhiteNoise(std::int64_t length, unsigned seed) {
    Noise noise{seed};
    std::vector<float> out(static_cast<std::size_t>(length));
    for (float& v : out) {
        v = 0.3f * noise.Next();
    }
    return out;
}

std::vector<float> Chirp(std::int64_t length, double fromHz, double toHz) {
    std::vector<float> out(static_cast<std::size_t>(length));
    const double seconds = static_cast<double>(length) / kRate;
    // Both frequencies must be above zero and differ, as the phase is divided by this. From 100 to
    // 4000 Hz the sweep passes 632 Hz halfway.
    const double ratio = std::log(toHz / fromHz);
    for (std::int64_t i = 0; i < length; ++i) {
        const double s = static_cast<double>(i) / kRate;
        // Exponential sweep: the phase is the integral of fromHz * e^(ratio * s / seconds).
        const double phase =
            kTwoPi * fromHz * seconds / ratio * (std::exp(ratio * s / seconds) - 1.0);
        out[static_cast<std::size_t>(i)] = static_cast<float>(0.4 * std::sin(phase));
    }
    return out;
}

void PlantClick(std::vector<float>& track, std::int64_t at) {
    // Added to the music already there, not put in its place. Both at and at + 1 must lie inside
    // the track, as neither is checked.
    track[static_cast<std::size_t>(at)] += 0.9f;
    track[static_cast<std::size_t>(at + 1)] -= 0.9f;
}

}  // namespace music
