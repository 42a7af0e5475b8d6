/*
 * Builds an encode request from a range of a track, taking the neighbouring frames as context.
 */
#include "TrackCut.h"

#include <algorithm>

#include "EncoderInput.h"

SampleEncodeRequest CutRequest(const AudioContent& track, std::int64_t begin, std::int64_t end,
                               int bitrate) {
    SampleEncodeRequest request;
    request.channels = track.channels;
    request.sampleRate = track.sampleRate;
    request.bitrate = bitrate;
    request.before =
        track.Between(std::max<std::int64_t>(0, begin - authoring::kRealPreRollSamples), begin);
    request.content = track.Between(begin, end);
    request.after =
        track.Between(end, std::min(track.Frames(), end + authoring::kMaxTrailingSamples));
    return request;
}
