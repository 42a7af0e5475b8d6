#pragma once
// The piece of one playlist, read by its luseamless: URL with Media Foundation's Source Reader
// from the media source that the registered LuSeamless.ax provides, and written to a WAV file.

#include "CommandLine.h"

// Throws Failure.
void ReadToWav(const Options& options);
