/*
 * Builds each part of the piece by placing bar-long patterns on a fresh StereoBuffer and returning
 * it. The helpers take the beat where their bar starts, so bar n of a part begins at beat n * 4.
 * Notes are added to what the buffer already holds, so overlapping ones sum. Snare and hi-hat
 * calls draw on the buffer's one noise sequence, so changing their order changes the samples.
 */
#include "Score.h"

#include <array>

namespace demo {

namespace {

// A chord: its bass root and four pad notes (MIDI numbers).
struct Chord {
    int root;
    std::array<int, 4> pad;
};

constexpr Chord kCmaj7{36, {60, 64, 67, 71}};
constexpr Chord kAm7{45, {57, 60, 64, 67}};
constexpr Chord kFmaj7{41, {57, 60, 64, 65}};
constexpr Chord kG7{43, {55, 59, 62, 65}};
constexpr Chord kDm7{38, {57, 60, 62, 65}};
constexpr Chord kEm7{40, {55, 59, 62, 64}};

constexpr double kPadLevel = 0.05;

// beat and beats count beats, but attack is in seconds: the intro's 1.2 is more than half of a
// 2-second bar.
void PadChord(StereoBuffer& b, double beat, double beats, const Chord& c, double attack = 0.12) {
    for (int note : c.pad) {
        b.Pad(beat, beats, note, kPadLevel, attack);
    }
}

// Root, root on the off-beat, fifth, octave: one bar from beat.
void BassBar(StereoBuffer& b, double beat, const Chord& c) {
    // Each note ends by the time the next starts (1.4 before 1.5, 1.95 before 2.0, then 3.0), so
    // the bass stays one voice.
    b.Bass(beat, 1.4, c.root, 0.22);
    b.Bass(beat + 1.5, 0.45, c.root, 0.16);
    b.Bass(beat + 2.0, 1.0, c.root + 7, 0.19);
    b.Bass(beat + 3.0, 0.9, c.root + 12, 0.16);
}

// Kick on one and three, snare on two and four, closed hats on the eighths.
void DrumBar(StereoBuffer& b, double beat, bool snare) {
    b.Kick(beat, 0.3);
    b.Kick(beat + 2.0, 0.26);
    if (snare) {
        b.Snare(beat + 1.0, 0.09);
        b.Snare(beat + 3.0, 0.09);
    }
    for (int eighth = 0; eighth < 8; ++eighth) {
        b.HiHat(beat + eighth * 0.5, eighth % 2 == 0 ? 0.035 : 0.02);
    }
}

// Chord tones up and down in eighths, alternating sides.
void Arpeggio(StereoBuffer& b, double beat, const Chord& c) {
    // Indices into the chord's pad notes, played an octave up: kG7 gives 67, 71, 74, 77, 74, 71,
    // 74, 77.
    constexpr int kOrder[8] = {0, 1, 2, 3, 2, 1, 2, 3};
    for (int i = 0; i < 8; ++i) {
        b.Pluck(beat + i * 0.5, c.pad[static_cast<std::size_t>(kOrder[i])] + 12, 0.07,
                i % 2 == 0 ? -0.5 : 0.5);
    }
}

constexpr double kBar = kBeatsPerBar;

}  // namespace

StereoBuffer Intro() {
    StereoBuffer b(2);
    PadChord(b, 0.0, kBar, kCmaj7, 1.2);
    PadChord(b, kBar, kBar, kAm7);
    // Eighths 4 to 7 fall on beats 2 to 3.5, leading into the second bar.
    for (int eighth = 4; eighth < 8; ++eighth) {
        b.HiHat(eighth * 0.5, 0.025);
    }
    BassBar(b, kBar, kAm7);
    DrumBar(b, kBar, false);
    return b;
}

StereoBuffer LoopA() {
    StereoBuffer b(4);
    const Chord chords[4] = {kCmaj7, kAm7, kFmaj7, kG7};
    for (int bar = 0; bar < 4; ++bar) {
        PadChord(b, bar * kBar, kBar, chords[bar]);
        BassBar(b, bar * kBar, chords[bar]);
        DrumBar(b, bar * kBar, true);
    }
    return b;
}

StereoBuffer LoopB() {
    StereoBuffer b(3);
    const Chord chords[3] = {kDm7, kEm7, kFmaj7};
    for (int bar = 0; bar < 3; ++bar) {
        PadChord(b, bar * kBar, kBar, chords[bar]);
        BassBar(b, bar * kBar, chords[bar]);
        DrumBar(b, bar * kBar, bar != 2);
        Arpeggio(b, bar * kBar, chords[bar]);
    }
    return b;
}

StereoBuffer Outro() {
    StereoBuffer b(3);
    PadChord(b, 0.0, kBar, kFmaj7);
    PadChord(b, kBar, kBar, kG7);
    PadChord(b, 2 * kBar, kBar, kCmaj7);
    BassBar(b, 0.0, kFmaj7);
    BassBar(b, kBar, kG7);
    // One note held for the last bar; it ends exactly at the buffer's end, beat 12.
    b.Bass(2 * kBar, kBar, kCmaj7.root, 0.22);
    DrumBar(b, 0.0, true);
    DrumBar(b, kBar, true);
    b.Kick(2 * kBar, 0.3);
    Arpeggio(b, kBar, kG7);
    return b;
}

}  // namespace demo
