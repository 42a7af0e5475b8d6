#pragma once
// Clicks and breaks in a waveform: the energy of its second difference (which a smooth signal
// keeps small and a step or a click makes large) in windows of about 3 ms, in dB.

#include <cstdint>
#include <vector>

namespace loops {

// The window length at a sample rate.
std::int64_t TransientWindow(unsigned sampleRate);

// dB energy of the second difference in `count` consecutive windows from signal[first]; the
// second difference reaches two samples before each window.
std::vector<double> TransientEnergies(const float* signal, std::int64_t length, std::int64_t first,
                                      std::int64_t window, std::size_t count);

}  // namespace loops
