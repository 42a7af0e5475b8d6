/*
 * Plays a playlist through an engine of its own and folds the delivered 16-bit values into a
 * lowest and a highest level per picture column. The playlist is started before the pin is made,
 * and the fade is set before the first delivery is fetched. A playback failure is thrown after the
 * loop, so no partial envelope is returned.
 */
#include "WaveformEnvelope.h"

#include <algorithm>

#include "PinDelivery.h"
#include "PlaybackFailures.h"
#include "PlaylistLoading.h"
#include "ProgressBar.h"

WaveformEnvelope RenderEnvelope(const std::string& playlist, REFERENCE_TIME requested,
                                REFERENCE_TIME fade, std::size_t columns, double secondsPerColumn) {
    // Every column starts empty: lowest above highest.
    WaveformEnvelope envelope{secondsPerColumn, std::vector<float>(columns, 1.0f),
                              std::vector<float>(columns, -1.0f)};
    CLuSeamlessEngine engine;
    StartPlaylist(engine, playlist, requested);
    PinDelivery pin(engine);
    engine.SetFadingDuration(fade);
    const std::int64_t channels = pin.FormatChannels();
    const double rate = pin.FormatSampleRate();
    ProgressBar progress(ReferenceTimeToSeconds(requested), true);
    std::int64_t values = 0;
    while (pin.Next()) {
        for (std::int16_t value : pin.Pcm()) {
            // The count runs over interleaved values, and the integer division turns it into a
            // frame, so all channels of a frame share a column. With 2 channels at 44100 Hz and
            // columns of 0.5 s, value 88200 is frame 44100, at 1 s, in column 2.
            const double seconds = static_cast<double>(values++ / channels) / rate;
            const auto column = static_cast<std::size_t>(seconds / secondsPerColumn);
            // Values past the last column are left out of the envelope but still count towards the
            // time reached.
            if (column < columns) {
                envelope.low[column] = std::min(envelope.low[column], value / 32768.0f);
                envelope.high[column] = std::max(envelope.high[column], value / 32768.0f);
            }
        }
        progress.Update(static_cast<double>(values / channels) / rate);
    }
    const double reached = static_cast<double>(values / channels) / rate;
    progress.Finish(reached);
    ThrowIfPlaybackFailed(pin, playlist, reached);
    return envelope;
}
