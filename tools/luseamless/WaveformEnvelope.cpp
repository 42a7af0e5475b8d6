/*
 * Plays a playlist through the pin's delivery and reduces the audio to one lowest and one highest
 * value per column of a picture. Blocks are gathered until they hold whole frames, and each frame
 * goes to the column its time falls in. A column no frame reaches keeps low above high, which
 * tells the painter to leave it empty.
 */
#include "WaveformEnvelope.h"

#include <algorithm>

#include "PinDelivery.h"
#include "PlaybackFailures.h"
#include "PlaylistLoading.h"
#include "ProgressBar.h"

WaveformEnvelope RenderEnvelope(const std::string& playlist, REFERENCE_TIME requested,
                                std::size_t columns, double secondsPerColumn) {
    WaveformEnvelope envelope{secondsPerColumn, std::vector<float>(columns, 1.0f),
                              std::vector<float>(columns, -1.0f)};
    std::vector<bool> reached(columns, false);
    CLuSeamlessEngine engine;
    StartPlaylist(engine, playlist, requested);
    // Built after the start, because it takes the stream's format from the engine in its
    // constructor.
    PinDelivery pin(engine);
    // Has to come before the loop, which divides by the channel count and the rate.
    ThrowIfNoStreamFormat(pin, playlist);
    const std::size_t channels = pin.FormatChannels();
    const double rate = pin.FormatSampleRate();
    ProgressBar progress(static_cast<double>(requested) / 1e7, true);
    std::int64_t frame = 0;
    std::vector<std::int16_t> pending;  // a frame's first values, its rest in the next block
    while (pin.Next()) {
        pending.insert(pending.end(), pin.Pcm().begin(), pin.Pcm().end());
        // Rounds down to whole frames: 7 values in stereo give 6 to use now and 1 to keep for the
        // next block.
        const std::size_t whole = pending.size() / channels * channels;
        for (std::size_t i = 0; i < whole; i += channels, ++frame) {
            // Frame 44100 at 44100 per second is at 1 s, which is column 2 when a column covers
            // 0.5 s.
            const auto column = static_cast<std::size_t>(frame / rate / secondsPerColumn);
            if (column >= columns) {
                // Frames past the last column are not drawn but still counted, so the progress and
                // the time in a failure message stay right.
                continue;
            }
            auto [low, high] =
                std::minmax_element(pending.begin() + i, pending.begin() + i + channels);
            // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1.
            const float l = *low / 32768.0f;
            const float h = *high / 32768.0f;
            // The first frame of a column replaces the starting pair; later ones can only widen
            // the range.
            envelope.low[column] = reached[column] ? std::min(envelope.low[column], l) : l;
            envelope.high[column] = reached[column] ? std::max(envelope.high[column], h) : h;
            reached[column] = true;
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(whole));
        progress.Update(static_cast<double>(frame) / rate);
    }
    progress.Finish(static_cast<double>(frame) / rate);
    ThrowIfPlaybackFailed(pin, playlist, static_cast<double>(frame) / rate);
    return envelope;
}
