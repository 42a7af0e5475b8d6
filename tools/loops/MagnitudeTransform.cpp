/*
 * Turns a stretch of signal into a magnitude spectrum: window, real FFT, then the length of each
 * complex bin. The FFT setup, window and buffers are made once per frame size and reused by every
 * call, so one object serves one caller at a time.
 */
#include "MagnitudeTransform.h"

#include <cmath>
#include <stdexcept>

namespace loops {

MagnitudeTransform::MagnitudeTransform(int frameSize)
    : size(frameSize),
      config(kiss_fftr_alloc(frameSize, 0, nullptr, nullptr)),
      window(static_cast<std::size_t>(frameSize)),
      input(static_cast<std::size_t>(frameSize)),
      output(static_cast<std::size_t>(frameSize / 2 + 1)),
      magnitudes(static_cast<std::size_t>(frameSize / 2 + 1)) {
    if (config == nullptr) {
        throw std::runtime_error("cannot set up an FFT of " + std::to_string(frameSize));
    }
    for (int i = 0; i < size; ++i) {
        // The half-sample offset makes the window symmetric and keeps its end weights above zero.
        window[static_cast<std::size_t>(i)] =
            static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * (i + 0.5) / size));
    }
}

MagnitudeTransform::~MagnitudeTransform() {
    kiss_fftr_free(config);
}

// The result refers to a member that the next call overwrites, so copy it to keep two spectra.
const std::vector<float>& MagnitudeTransform::Magnitudes(const float* signal, std::int64_t length,
                                                         std::int64_t first) {
    for (int i = 0; i < size; ++i) {
        const std::int64_t at = first + i;
        const float value = at >= 0 && at < length ? signal[at] : 0.0f;
        input[static_cast<std::size_t>(i)] = value * window[static_cast<std::size_t>(i)];
    }
    kiss_fftr(config, input.data(), output.data());
    for (std::size_t k = 0; k < output.size(); ++k) {
        magnitudes[k] = std::sqrt(output[k].r * output[k].r + output[k].i * output[k].i);
    }
    return magnitudes;
}

int AnalysisFrameSize(unsigned sampleRate) {
    const double target = 0.046 * sampleRate;
    int size = 256;
    // The factor sqrt(2) rounds to the nearest power on a log scale: at 44100 Hz the limit is
    // about 2869, so size stops at 2048.
    while (size * 2 <= target * std::sqrt(2.0)) {
        size *= 2;
    }
    return size;
}

}  // namespace loops
