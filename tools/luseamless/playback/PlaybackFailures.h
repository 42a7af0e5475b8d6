#pragma once
// The one-line reason why a started piece stopped giving audio, shared by the commands that
// play one through the pin's delivery.

#include <string>

#include "PinDelivery.h"

// A CommandFailure when playback failed, at the seconds reached.
void ThrowIfPlaybackFailed(const PinDelivery& pin, const std::string& playlist, double reached);
