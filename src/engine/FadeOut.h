#pragma once
// The linear fade-out at the end of the piece.

#include <cstdint>

// Scales count values (of channels interleaved) that lie remaining values before the end, in
// a fade of fadeLength values; the gain falls to nothing at the end, one step per sample frame.
void ApplyFadeOut(float* samples, std::int64_t count, std::int64_t remaining,
                  std::int64_t fadeLength, std::int64_t channels);
