#pragma once
// Order statistics of a sample of values.

#include <algorithm>
#include <vector>

namespace loops {

// The value below which a fraction q of the values lie; 0 for none.
inline double Quantile(std::vector<double> values, double q) {
    if (values.empty()) {
        return 0.0;
    }
    const auto at = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at),
                     values.end());
    return values[at];
}

// The median and the 90th percentile: where a track's changes usually lie and how far the
// larger of them reach.
struct Spread {
    double typical = 0.0;
    double large = 0.0;

    // How many times (large - typical) a value exceeds reference (at least typical); never
    // below 0. floor keeps the unit from vanishing on a track that never changes.
    double Excess(double value, double reference, double floor) const {
        const double unit = std::max(large - typical, floor);
        return std::max(0.0, value - std::max(reference, typical)) / unit;
    }
};

inline Spread SpreadOf(const std::vector<double>& values) {
    return {Quantile(values, 0.5), Quantile(values, 0.9)};
}

}  // namespace loops
