#pragma once
// The one-line reasons why a started piece gives no audio, shared by the commands that play
// one through the pin's delivery.

#include <string>

#include "PinDelivery.h"

// A CommandFailure when the stream has no format the pin could offer.
void ThrowIfNoStreamFormat(const PinDelivery& pin, const std::string& playlist);

// A CommandFailure when playback failed, at the seconds reached.
void ThrowIfPlaybackFailed(const PinDelivery& pin, const std::string& playlist, double reached);
