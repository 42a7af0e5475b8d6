#pragma once
// Magnitude spectra of Hann-windowed frames of a signal, through kissfft's real transform.

#include <cstdint>
#include <vector>

#include <kiss_fftr.h>

namespace loops {

class MagnitudeTransform {
  public:
    explicit MagnitudeTransform(int frameSize);
    ~MagnitudeTransform();
    MagnitudeTransform(const MagnitudeTransform&) = delete;
    MagnitudeTransform& operator=(const MagnitudeTransform&) = delete;

    int FrameSize() const { return size; }
    int Bins() const { return size / 2 + 1; }
    // Magnitudes of bins 0..size/2 of the frame signal[first, first + size); samples outside
    // [0, length) count as silence.
    const std::vector<float>& Magnitudes(const float* signal, std::int64_t length,
                                         std::int64_t first);

  private:
    int size;
    kiss_fftr_cfg config;
    std::vector<float> window;
    std::vector<float> input;
    std::vector<kiss_fft_cpx> output;
    std::vector<float> magnitudes;
};

// The frame size analysis uses at a sample rate: the power of two nearest 46 ms.
int AnalysisFrameSize(unsigned sampleRate);

}  // namespace loops
