#pragma once
// The one line that tells an author the piece stops before its outro, with the nearest
// lengths that end with it.

#include <string>

#include "OutroEnding.h"

// Empty when the request ends inside the outro or at its end.
std::string OutroWarning(const OutroEnding& ending, REFERENCE_TIME requested);

// The same for the playlist at path (as the user gave it) arranged for requested, worked out
// on an engine of its own, since a playing one cannot be rearranged; empty as well when the
// playlist cannot be loaded or arranged for that length.
std::string UnheardOutroWarning(const std::string& path, REFERENCE_TIME requested);
