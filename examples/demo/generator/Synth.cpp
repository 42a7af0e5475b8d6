/*
 * Renders notes by adding enveloped waveforms, frame by frame, into two float channels of equal
 * length. Each instrument turns its beat into a start frame, cuts its length to the frames left in
 * the buffer and shapes that cut length with Envelope, so a note near the end fades out instead of
 * breaking off. Nothing limits the sum while notes are added; a caller reads Peak afterwards and
 * passes a gain to Interleaved. Snare and HiHat take one noise value per frame from shared state,
 * so the same calls in the same order give the same samples, and changing the length of one hit
 * alters the noise of later ones.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace demo {

namespace {

const double kTwoPi = 2.0 * std::acos(-1.0);

// Equal temperament around note 69 at 440 Hz: 12 notes down halves it, so 57 gives 220 Hz.
double Frequency(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// A soft saw: the first six harmonics falling as 1/n.
double SoftSaw(double phase) {
    double value = 0.0;
    for (int n = 1; n <= 6; ++n) {
        value += std::sin(phase * n) / n;
    }
    // The six-term sum peaks below 1.86, so half of it stays within -1 to 1.
    return value * 0.5;
}

// Linear rise over attack frames, sustain, linear fall over release frames before length.
double Envelope(std::int64_t i, std::int64_t length, std::int64_t attack, std::int64_t release) {
    // The rise is tested first, so the two ramps keep apart only if length is at least attack +
    // release. An attack or release of 0 never reaches its division for i below length. With
    // length 1000 and release 100, frame 900 still gives 1.0, 901 gives 0.99 and 999 gives 0.01.
    if (i < attack) {
        return static_cast<double>(i) / static_cast<double>(attack);
    }
    if (i > length - release) {
        return std::max(0.0, static_cast<double>(length - i) / static_cast<double>(release));
    }
    return 1.0;
}

// Drops the fraction of a frame: 0.25 s is exactly 11025 frames, while 0.125 s is 5512.5 and
// becomes 5512.
std::int64_t FramesOf(double seconds) {
    return static_cast<std::int64_t>(seconds * kSampleRate);
}

}  // namespace

// right takes its size from left, which relies on left being declared first in the class. Two bars
// last 4 s, or 176400 frames.
StereoBuffer::StereoBuffer(int bars)
    : left(static_cast<std::size_t>(FramesOf(bars * kBeatsPerBar * kBeatSeconds)), 0.0f),
      right(left.size(), 0.0f) {}

std::vector<float> StereoBuffer::Interleaved(double gain) const {
    std::vector<float> out;
    out.reserve(left.size() * 2);
    for (std::size_t i = 0; i < left.size(); ++i) {
        out.push_back(static_cast<float>(left[i] * gain));
        out.push_back(static_cast<float>(right[i] * gain));
    }
    return out;
}

double StereoBuffer::Peak() const {
    double peak = 0.0;
    for (std::size_t i = 0; i < left.size(); ++i) {
        peak = std::max({peak, std::fabs(static_cast<double>(left[i])),
                         std::fabs(static_cast<double>(right[i]))});
    }
    return peak;
}

std::int64_t StereoBuffer::FrameAt(double beat) const {
    return FramesOf(beat * kBeatSeconds);
}

// Frames outside the buffer are dropped, so the casts to an unsigned index below never see a
// negative value.
void StereoBuffer::Add(std::int64_t frame, double value, double pan) {
    if (frame < 0 || frame >= Frames()) {
        return;
    }
    // Constant-power panning.
    const double angle = (pan + 1.0) * kTwoPi / 8.0;
    // The angle runs from 0 to a quarter turn: pan -1 gives left only, 0 gives about 0.707 to each
    // side, 1 gives right only. The squares of the two factors sum to 1, which keeps the power
    // even across positions.
    left[static_cast<std::size_t>(frame)] += static_cast<float>(value * std::cos(angle));
    right[static_cast<std::size_t>(frame)] += static_cast<float>(value * std::sin(angle));
}

double StereoBuffer::Noise() {
    // The unsigned product wraps modulo 2^32 by design. The upper 24 bits are used because the low
    // bits of such a generator repeat soonest; divided by 2^23 less 1 they span -1 up to just
    // under 1.
    noiseState = noiseState * 1664525u + 1013904223u;
    return static_cast<double>(noiseState >> 8) / static_cast<double>(1u << 23) - 1.0;
}

void StereoBuffer::Pad(double beat, double beats, int note, double level, double attackSeconds) {
    const std::int64_t start = FrameAt(beat);
    // FrameAt serves here to convert a duration. A start past the end makes the length negative,
    // and the loop then does not run.
    const std::int64_t length = std::min(FrameAt(beats), Frames() - start);
    const std::int64_t attack = FramesOf(attackSeconds);
    const std::int64_t release = FramesOf(0.35);
    const double f = Frequency(note);
    // Two voices detuned apart, one to each side, for width.
    for (std::int64_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double e = Envelope(i, length, attack, release) * level;
        // The voices lie 0.6 % apart, so note 60 beats about 1.6 times a second. The phase offset
        // of 1.0 in the second keeps them from starting in step.
        Add(start + i, e * SoftSaw(kTwoPi * f * 1.003 * t), -0.6);
        Add(start + i, e * SoftSaw(kTwoPi * f * 0.997 * t + 1.0), 0.6);
    }
}

void StereoBuffer::Bass(double beat, double beats, int note, double level) {
    const std::int64_t start = FrameAt(beat);
    const std::int64_t length = std::min(FrameAt(beats), Frames() - start);
    const double f = Frequency(note);
    for (std::int64_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The exponential gives the decay, the envelope only short ramps that prevent clicks:
        // after 0.7 s the decay alone would still leave about 17 %.
        const double e = Envelope(i, length, FramesOf(0.005), FramesOf(0.04)) * std::exp(-t / 0.4);
        const double phase = kTwoPi * f * t;
        Add(start + i,
            level * e * (std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase)),
            0.0);
    }
}

void StereoBuffer::Pluck(double beat, int note, double level, double pan) {
    const std::int64_t start = FrameAt(beat);
    // At 0.6 s a pluck outlasts an eighth of 0.25 s, so arpeggio notes ring over each other. One
    // on the last eighth of a buffer is cut from 26460 to 11025 frames.
    const std::int64_t length = std::min(FramesOf(0.6), Frames() - start);
    const double f = Frequency(note);
    for (std::int64_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double e = Envelope(i, length, FramesOf(0.003), FramesOf(0.05)) * std::exp(-t / 0.18);
        const double phase = kTwoPi * f * t;
        Add(start + i, level * e * (std::sin(phase) + 0.25 * std::sin(3 * phase)), pan);
    }
}

void StereoBuffer::Kick(double beat, double level) {
    const std::int64_t start = FrameAt(beat);
    const std::int64_t length = std::min(FramesOf(0.3), Frames() - start);
    // The phase is accumulated because the frequency moves, from 158 Hz towards 48 Hz; multiplying
    // the current frequency by t would give a different sweep.
    double phase = 0.0;
    for (std::int64_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The pitch falls quickly from a click to a low thump.
        phase += kTwoPi * (48.0 + 110.0 * std::exp(-t / 0.03)) / kSampleRate;
        const double e = Envelope(i, length, FramesOf(0.002), FramesOf(0.05)) * std::exp(-t / 0.12);
        Add(start + i, level * e * std::sin(phase), 0.0);
    }
}

void StereoBuffer::Snare(double beat, double level) {
    const std::int64_t start = FrameAt(beat);
    const std::int64_t length = std::min(FramesOf(0.25), Frames() - start);
    double smoothed = 0.0;
    for (std::int64_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double n = Noise();
        // A one-pole low-pass: each step moves a quarter of the way to the new noise value, which
        // dulls the hiss. Noise and body have their own decays below, so the envelope carries
        // none.
        smoothed += 0.25 * (n - smoothed);
        const double e = Envelope(i, length, FramesOf(0.001), FramesOf(0.04));
        const double body = std::sin(kTwoPi * 185.0 * t) * std::exp(-t / 0.04);
        Add(start + i, level * e * (0.6 * smoothed * std::exp(-t / 0.07) + 0.5 * body), -0.2);
    }
}

void StereoBuffer::HiHat(double beat, double level) {
    const std::int64_t start = FrameAt(beat);
    const std::int64_t length = std::min(FramesOf(0.08), Frames() - start);
    double previous = 0.0;
    for (std::int64_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double n = Noise();
        // A first difference leaves the high part of the noise.
        const double high = n - previous;
        // Must follow the difference above, which would otherwise be zero on each frame.
        previous = n;
        const double e = Envelope(i, length, FramesOf(0.001), FramesOf(0.02)) * std::exp(-t / 0.02);
        Add(start + i, level * e * high, 0.35);
    }
}

}  // namespace demo
