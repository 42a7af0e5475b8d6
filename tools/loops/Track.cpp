/*
 * Averages interleaved channels into one signal, which cannot exceed the loudest channel. With
 * zero channels the track stays empty but keeps its rate.
 */
#include "Track.h"

namespace loops {

Track MonoTrack(const std::vector<float>& interleaved, unsigned channels, unsigned sampleRate) {
    Track track;
    track.sampleRate = sampleRate;
    if (channels == 0) {
        return track;
    }
    // An incomplete last frame is dropped: 7 stereo samples give 3 frames.
    const std::size_t frames = interleaved.size() / channels;
    track.mono.resize(frames);
    const float scale = 1.0f / static_cast<float>(channels);
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (unsigned c = 0; c < channels; ++c) {
            sum += interleaved[i * channels + c];
        }
        track.mono[i] = sum * scale;
    }
    return track;
}

}  // namespace loops
