/*
 * Reads K-weighted loudness from a mono libebur128 meter that each function owns for the length of
 * one call. LoudnessCurve keeps one meter running over the track, so neighbouring values share
 * most of their 400 ms, while BlockLoudness starts a fresh one, so nothing before its samples
 * counts. Both read through Momentary, which gives kSilentLufs as the lowest value.
 */
#include "Loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace loops {

namespace {

class Meter {
  public:
    explicit Meter(unsigned sampleRate) : state(ebur128_init(1, sampleRate, EBUR128_MODE_M)) {
        if (state == nullptr) {
            throw std::runtime_error("cannot set up a loudness meter");
        }
    }
    ~Meter() { ebur128_destroy(&state); }
    Meter(const Meter&) = delete;
    Meter& operator=(const Meter&) = delete;

    void Add(const float* samples, std::int64_t count) {
        if (count > 0) {
            ebur128_add_frames_float(state, samples, static_cast<std::size_t>(count));
        }
    }
    double Momentary() {
        double lufs = kSilentLufs;
        // Digital silence comes back as minus infinity, which would spoil later differences, so it
        // becomes the floor.
        if (ebur128_loudness_momentary(state, &lufs) != EBUR128_SUCCESS || !std::isfinite(lufs)) {
            return kSilentLufs;
        }
        return std::max(kSilentLufs, lufs);
    }

  private:
    ebur128_state* state;
};

}  // namespace

std::vector<double> LoudnessCurve(const Track& track) {
    Meter meter(track.sampleRate);
    const auto step =
        static_cast<std::int64_t>(std::llround(kLoudnessStepSeconds * track.sampleRate));
    std::vector<double> curve;
    curve.reserve(static_cast<std::size_t>(track.Frames() / step + 1));
    // Value i belongs to the block ending at (i + 1) * step, and a last partial step gives none:
    // 1.05 s yields 10 values.
    for (std::int64_t at = 0; at + step <= track.Frames(); at += step) {
        meter.Add(track.mono.data() + at, step);
        curve.push_back(meter.Momentary());
    }
    return curve;
}

double BlockLoudness(const float* samples, std::int64_t count, unsigned sampleRate) {
    Meter meter(sampleRate);
    meter.Add(samples, count);
    return meter.Momentary();
}

}  // namespace loops
