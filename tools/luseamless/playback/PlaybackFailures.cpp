/*
 * Turns a pin's recorded failure into an exception; other endings, a refused block included, pass
 * without one.
 */
#include "PlaybackFailures.h"

#include "FailureReasons.h"
#include "ToolErrors.h"

void ThrowIfPlaybackFailed(const PinDelivery& pin, const std::string& playlist, double reached) {
    if (pin.Ending() == PinDelivery::End::Failure) {
        throw CommandFailure(PlaybackFailure(playlist, reached));
    }
}
