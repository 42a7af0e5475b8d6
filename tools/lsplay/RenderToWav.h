#pragma once
// The piece of one playlist, played by the registered LuSeamless filter in a DirectShow graph
// and written to a WAV file.

#include "CommandLine.h"

// Throws Failure.
void RenderToWav(const Options& options);
