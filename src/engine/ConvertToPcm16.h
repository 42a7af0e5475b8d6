#pragma once
// Float samples at full scale +-1.0 to signed 16-bit PCM, shared by the filter's pin and the
// command-line tool so that both deliver the same bytes.

#include <cstdint>

// The filter's one buffer holds 4096 bytes per channel, 2048 16-bit values: a larger block ends
// its stream there, and every front end that delivers what the filter delivers ends it alike.
constexpr std::int64_t kPinBufferValuesPerChannel = 2048;

void ConvertToPcm16(const float* samples, std::int32_t count, std::int16_t* pcm);
