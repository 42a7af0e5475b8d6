#pragma once
// A range of a track as a sample file's content, with the track's own signal around it as the
// encoder's context, so that the file's edges decode as they sound in the track.

#include <cstdint>

#include "AudioInput.h"
#include "SampleEncoder.h"

// The sample frames [begin, end) of track, which must lie inside it.
SampleEncodeRequest CutRequest(const AudioContent& track, std::int64_t begin, std::int64_t end,
                               int bitrate);
