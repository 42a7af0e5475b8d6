/*
 * Turns a missing stream format or a failed playback into a CommandFailure that carries one line
 * for the user.
 */
#include "PlaybackFailures.h"

#include "FailureReasons.h"
#include "ToolErrors.h"

void ThrowIfNoStreamFormat(const PinDelivery& pin, const std::string& playlist) {
    if (pin.FormatChannels() == 0 || pin.FormatSampleRate() == 0) {
        throw CommandFailure(NoStreamFormat(playlist));
    }
}

void ThrowIfPlaybackFailed(const PinDelivery& pin, const std::string& playlist, double reached) {
    // Other endings pass without an exception, a block too large for the pin among them.
    if (pin.Ending() == PinDelivery::End::Failure) {
        throw CommandFailure(PlaybackFailure(playlist, reached));
    }
}
