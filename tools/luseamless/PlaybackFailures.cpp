#include "PlaybackFailures.h"

#include <cstdio>

#include "ToolErrors.h"

void ThrowIfNoStreamFormat(const PinDelivery& pin, const std::string& playlist) {
    if (pin.FormatChannels() == 0 || pin.FormatSampleRate() == 0) {
        throw CommandFailure(playlist +
                             ": the intro's first frame header declares no channel count or "
                             "sample rate, so the filter delivers no audio");
    }
}

void ThrowIfPlaybackFailed(const PinDelivery& pin, const std::string& playlist, double reached) {
    if (pin.Ending() == PinDelivery::End::Failure) {
        char at[32];
        std::snprintf(at, sizeof(at), "%.3f s", reached);
        throw CommandFailure(std::string("playback failed at ") + at + " (see 'luseamless check " +
                             playlist + "')");
    }
}
