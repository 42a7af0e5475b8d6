#pragma once
// How well two stretches of a waveform match: normalized cross-correlation, the best lag near
// a guess (through kissfft), and where an exact repeat begins.

#include <cstdint>
#include <optional>

namespace loops {

// sum(a*b) / sqrt(sum(a*a) * sum(b*b)) over n samples; 0 when either is silent.
double NormalizedCorrelation(const float* a, const float* b, std::int64_t n);

struct Lag {
    std::int64_t start = 0;    // where the best match of the template begins
    double correlation = 0.0;  // its normalized cross-correlation
};

// The start in [guess - radius, guess + radius] whose `window` samples best match
// signal[templateStart, templateStart + window); every stretch must lie inside the signal.
Lag BestMatch(const float* signal, std::int64_t length, std::int64_t templateStart,
              std::int64_t window, std::int64_t guess, std::int64_t radius);

// Where the exact repeat signal[t] == signal[t + period] that holds over `inside` (2048 samples
// from there) begins: the earliest t, not before `earliest`, from which it holds without a break.
// None when the repeat is not exact there.
std::optional<std::int64_t> ExactRepeatStart(const float* signal, std::int64_t length,
                                             std::int64_t inside, std::int64_t period,
                                             std::int64_t earliest);

}  // namespace loops
