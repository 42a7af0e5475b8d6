#include "FadeOut.h"

void ApplyFadeOut(float* samples, std::int64_t count, std::int64_t remaining,
                  std::int64_t fadeLength, std::int64_t channels) {
    if (samples == nullptr || fadeLength == 0 || channels <= 0) {
        return;
    }
    const double fadeFrames = static_cast<double>(fadeLength / channels);
    for (std::int64_t i = 0; i < count; i += channels) {
        // The gain is fixed per sample frame: whole frames left over frames in the fade.
        float gain =
            fadeFrames == 0.0
                ? 0.0f
                : static_cast<float>(static_cast<double>((remaining - i) / channels) / fadeFrames);
        for (std::int64_t c = 0; c < channels && i + c < count; ++c) {
            samples[i + c] *= gain;
        }
    }
}
