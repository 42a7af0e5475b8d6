#pragma once
// The synthetic signals behind the committed real fixtures (tests/fixtures/real), shared by the
// tool that makes them and the tests that check playback against the ideal signal.

#include <cmath>
#include <cstdint>
#include <vector>

namespace fixtures {

constexpr unsigned kSampleRate = 44100;
constexpr int kBitrate = 128000;

// Two partials per channel, different in each channel, so that a shift by one sample or a
// swap of channels stands out.
struct Partial {
    double frequency;
    double amplitude;
};
struct ChannelTone {
    Partial low;
    Partial high;
};

constexpr ChannelTone kStereoTone[2] = {{{440.0, 0.45}, {1318.5, 0.15}},
                                        {{554.4, 0.40}, {1975.5, 0.12}}};
constexpr ChannelTone kMonoTone[1] = {{{440.0, 0.45}, {1568.0, 0.15}}};

// The stereo tone is cut at these sample positions (per channel), none a multiple of 1024:
// intro [0, kIntroEnd), sequence sample [kIntroEnd, kSequenceEnd), outro [kSequenceEnd, kToneEnd).
constexpr std::int64_t kIntroEnd = 50000;
constexpr std::int64_t kSequenceEnd = 121111;
constexpr std::int64_t kToneEnd = 170000;
constexpr std::int64_t kMonoLength = 61234;

constexpr const char* kToneDocument = "tone.xml";
constexpr const char* kIntroFile = "tone-intro.aac";
constexpr const char* kSequenceFile = "tone-sequence.aac";
constexpr const char* kOutroFile = "tone-outro.aac";
constexpr const char* kMonoDocument = "mono.xml";
constexpr const char* kMonoFile = "mono.aac";

// Interleaved samples [begin, end), positions per channel from the tone's start.
template <std::size_t Channels>
std::vector<float> ToneSamples(const ChannelTone (&tone)[Channels], std::int64_t begin,
                               std::int64_t end) {
    const double twoPi = 2.0 * std::acos(-1.0);
    std::vector<float> samples;
    for (std::int64_t i = begin; i < end; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        for (const ChannelTone& c : tone) {
            samples.push_back(
                static_cast<float>(c.low.amplitude * std::sin(twoPi * c.low.frequency * t) +
                                   c.high.amplitude * std::sin(twoPi * c.high.frequency * t)));
        }
    }
    return samples;
}

}  // namespace fixtures
