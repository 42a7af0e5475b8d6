#pragma once
// The two forms in which the stream offers the piece: the filter's 16-bit PCM and the engine's
// 32-bit floats, both with the stream's channels and rate.

#include <wrl/client.h>

#include <cstdint>

#include "MediaFoundation.h"

enum class SampleFormat { Pcm16, Float };

// The media type of format, or null when it cannot be made.
Microsoft::WRL::ComPtr<IMFMediaType> MakeStreamMediaType(SampleFormat format,
                                                         std::uint32_t channels,
                                                         std::uint32_t sampleRate);

// The format a media type of the stream names; false for a type the stream does not offer.
bool FormatOfMediaType(IMFMediaType* type, SampleFormat& format);
