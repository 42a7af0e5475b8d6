#include "ConvertToPcm16.h"

#include <cmath>

void ConvertToPcm16(const float* samples, std::int32_t count, std::int16_t* pcm) {
    for (std::int32_t i = 0; i < count; ++i) {
        // Rounded to nearest, halfway to even (the default rounding mode), then clipped.
        float v = std::nearbyint(samples[i] * 32768.0f);
        if (std::isnan(v)) {
            v = 0.0f;
        } else if (v > 32767.0f) {
            v = 32767.0f;
        } else if (v < -32768.0f) {
            v = -32768.0f;
        }
        pcm[i] = static_cast<std::int16_t>(v);
    }
}
