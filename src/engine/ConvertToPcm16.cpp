#include "ConvertToPcm16.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

void ConvertScalar(const float* samples, std::int32_t count, std::int16_t* pcm) {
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

#if defined(__SSE2__)
// The same result for four values at once: clipping before rounding gives what clipping the
// rounded value gives, the conversion rounds in the current (default) mode, and NaN, which
// min and max pass through as their second operand, is masked to 0.
__m128i ConvertFour(const float* samples) {
    const __m128 v = _mm_mul_ps(_mm_loadu_ps(samples), _mm_set1_ps(32768.0f));
    const __m128 clipped = _mm_max_ps(_mm_set1_ps(-32768.0f), _mm_min_ps(_mm_set1_ps(32767.0f), v));
    return _mm_and_si128(_mm_cvtps_epi32(clipped), _mm_castps_si128(_mm_cmpord_ps(v, v)));
}
#endif

}  // namespace

void ConvertToPcm16(const float* samples, std::int32_t count, std::int16_t* pcm) {
    std::int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= count; i += 8) {
        const __m128i packed =
            _mm_packs_epi32(ConvertFour(samples + i), ConvertFour(samples + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pcm + i), packed);
    }
#endif
    ConvertScalar(samples + i, count - i, pcm + i);
}
