/*
 * Measures how alike two stretches of samples are and finds where one recurs. BestMatch ranks all
 * starts in its range through a Fourier transform, which is much cheaper than summing products for
 * each, and then settles the winner with NormalizedCorrelation over a few neighbours.
 * ExactRepeatStart takes a period that is already known and compares sample by sample, first
 * forwards to confirm the repeat and then backwards to find its beginning.
 */
#include "Correlation.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace loops {

namespace {

constexpr std::int64_t kExactCheck = 2048;
constexpr std::int64_t kExactNeighbours = 16;
// Samples read from the same 16-bit or float file agree exactly; this only allows for sums.
constexpr float kExactTolerance = 1e-6f;

// Owns the kissfft configuration and frees it on every way out; copying is disabled because two
// owners would free it twice.
class RealFft {
  public:
    RealFft(int n, bool inverse) : config(kiss_fftr_alloc(n, inverse ? 1 : 0, nullptr, nullptr)) {}
    ~RealFft() { kiss_fftr_free(config); }
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;
    kiss_fftr_cfg Get() const { return config; }

  private:
    kiss_fftr_cfg config;
};

}  // namespace

double NormalizedCorrelation(const float* a, const float* b, std::int64_t n) {
    double ab = 0.0;
    double aa = 0.0;
    double bb = 0.0;
    for (std::int64_t i = 0; i < n; ++i) {
        ab += static_cast<double>(a[i]) * b[i];
        aa += static_cast<double>(a[i]) * a[i];
        bb += static_cast<double>(b[i]) * b[i];
    }
    if (aa <= 0.0 || bb <= 0.0) {
        return 0.0;
    }
    return ab / std::sqrt(aa * bb);
}

Lag BestMatch(const float* signal, std::int64_t length, std::int64_t templateStart,
              std::int64_t window, std::int64_t guess, std::int64_t radius) {
    const std::int64_t first = std::max<std::int64_t>(0, guess - radius);
    // The last start at which a whole window still fits in the signal. With `first`, it trims the
    // search range at the signal's ends.
    const std::int64_t last = std::min(length - window, guess + radius);
    Lag best{guess, 0.0};
    // With nothing to search, the guess comes back with correlation 0, which callers can tell from
    // a real match.
    if (last < first || templateStart < 0 || templateStart + window > length) {
        return best;
    }
    // The samples touched by all candidate starts together. A window of 8192 and a radius of 4096
    // give 16384, so the transform below has 32768 points.
    const std::int64_t span = last - first + window;
    int n = 2;
    // The transform's correlation is circular; with this much zero padding no wanted lag wraps
    // round into the start of the buffer. Doubling from 2 also keeps n even, as kissfft's real
    // transform requires.
    while (n < span + window) {
        n *= 2;
    }
    std::vector<float> a(static_cast<std::size_t>(n), 0.0f);
    std::vector<float> b(static_cast<std::size_t>(n), 0.0f);
    std::copy(signal + templateStart, signal + templateStart + window, a.begin());
    std::copy(signal + first, signal + first + span, b.begin());
    const std::size_t bins = static_cast<std::size_t>(n / 2 + 1);
    std::vector<kiss_fft_cpx> fa(bins);
    std::vector<kiss_fft_cpx> fb(bins);
    const RealFft forward(n, false);
    kiss_fftr(forward.Get(), a.data(), fa.data());
    kiss_fftr(forward.Get(), b.data(), fb.data());
    for (std::size_t k = 0; k < bins; ++k) {
        // b times the conjugate of a: the correlation of a against b at every lag.
        const float re = fb[k].r * fa[k].r + fb[k].i * fa[k].i;
        const float im = fb[k].i * fa[k].r - fb[k].r * fa[k].i;
        fb[k].r = re;
        fb[k].i = im;
    }
    std::vector<float> correlation(static_cast<std::size_t>(n));
    const RealFft inverse(n, true);
    kiss_fftri(inverse.Get(), fb.data(), correlation.data());

    double templateEnergy = 0.0;
    for (std::int64_t i = 0; i < window; ++i) {
        templateEnergy +=
            static_cast<double>(a[static_cast<std::size_t>(i)]) * a[static_cast<std::size_t>(i)];
    }
    double energy = 0.0;
    for (std::int64_t i = 0; i < window; ++i) {
        energy +=
            static_cast<double>(b[static_cast<std::size_t>(i)]) * b[static_cast<std::size_t>(i)];
    }
    for (std::int64_t lag = 0; lag <= last - first; ++lag) {
        // The window's energy slides along with the lag: the sample leaving is subtracted and the
        // one entering is added, instead of summing the window again. Rounding can carry the
        // result slightly below zero, hence the max before the root.
        if (lag > 0) {
            const double out = b[static_cast<std::size_t>(lag - 1)];
            const double in = b[static_cast<std::size_t>(lag + window - 1)];
            energy += in * in - out * out;
        }
        const double denominator = std::sqrt(templateEnergy * std::max(energy, 0.0));
        if (denominator <= 0.0) {
            continue;
        }
        // kissfft's inverse is unscaled, so its output is n times the correlation.
        const double value = correlation[static_cast<std::size_t>(lag)] / n / denominator;
        if (value > best.correlation) {
            best = {first + lag, value};
        }
    }
    // The transform's rounding can rank neighbouring lags of a tonal signal wrongly; they are
    // measured afresh, exactly.
    const std::int64_t from = std::max(first, best.start - kExactNeighbours);
    const std::int64_t to = std::min(last, best.start + kExactNeighbours);
    // Lower than any correlation can be, so the first exact value replaces the approximate one,
    // and the result may be negative.
    best.correlation = -2.0;
    for (std::int64_t start = from; start <= to; ++start) {
        const double value = NormalizedCorrelation(signal + templateStart, signal + start, window);
        if (value > best.correlation) {
            best = {start, value};
        }
    }
    return best;
}

std::optional<std::int64_t> ExactRepeatStart(const float* signal, std::int64_t length,
                                             std::int64_t inside, std::int64_t period,
                                             std::int64_t earliest) {
    // This one check covers every later read: the forward test ends at inside + kExactCheck, and
    // the backward walk only lowers t.
    if (inside < 0 || period <= 0 || inside + period + kExactCheck > length) {
        return std::nullopt;
    }
    auto same = [&](std::int64_t t) {
        return std::fabs(signal[t] - signal[t + period]) <= kExactTolerance;
    };
    double energy = 0.0;
    for (std::int64_t t = inside; t < inside + kExactCheck; ++t) {
        if (!same(t)) {
            return std::nullopt;
        }
        energy += static_cast<double>(signal[t]) * signal[t];
    }
    if (energy <= 0.0) {
        return std::nullopt;  // silence repeats everywhere
    }
    std::int64_t start = inside;
    const std::int64_t floor = std::max<std::int64_t>(0, earliest);
    // Stops at the first sample that differs or at the floor, so a result equal to the floor does
    // not show that the repeat begins there.
    while (start > floor && same(start - 1)) {
        --start;
    }
    return start;
}

}  // namespace loops
