#pragma once
// Float samples at full scale +-1.0 to signed 16-bit PCM, shared by the filter's pin and the
// command-line tool so that both deliver the same bytes.

#include <cstdint>

void ConvertToPcm16(const float* samples, std::int32_t count, std::int16_t* pcm);
