#pragma once
// A small synthesizer for the demo: a few instruments played into a stereo buffer. Every note
// ends inside the buffer, so that parts played back to back join without a cut-off tail.

#include <cstdint>
#include <vector>

namespace demo {

constexpr unsigned kSampleRate = 44100;
constexpr double kBeatSeconds = 0.5;  // 120 beats per minute
constexpr int kBeatsPerBar = 4;

class StereoBuffer {
  public:
    explicit StereoBuffer(int bars);

    std::int64_t Frames() const { return static_cast<std::int64_t>(left.size()); }
    // Interleaved left, right.
    std::vector<float> Interleaved(double gain) const;
    double Peak() const;

    // Times in beats from the start of the buffer; pan from -1 (left) to 1 (right).
    void Pad(double beat, double beats, int note, double level, double attackSeconds);
    void Bass(double beat, double beats, int note, double level);
    void Pluck(double beat, int note, double level, double pan);
    void Kick(double beat, double level);
    void Snare(double beat, double level);
    void HiHat(double beat, double level);

  private:
    std::vector<float> left;
    std::vector<float> right;
    std::uint32_t noiseState = 0x2545F491u;

    void Add(std::int64_t frame, double value, double pan);
    double Noise();
    std::int64_t FrameAt(double beat) const;
};

}  // namespace demo
