#pragma once
// One line for the user on why a playlist cannot be played, for every front end of the engine
// outside the filter.

#include <string>

#include "LuSeamlessEngine.h"

// Why the engine did not start on the playlist at path (as the user gave it).
std::string StartFailureText(const std::string& path, const StartResult& result);

// Seek to start failed on the engine.
std::string SeekFailure(const CLuSeamlessEngine& engine, REFERENCE_TIME start);

// ProduceBlock failed after the piece had reached seconds.
std::string PlaybackFailure(const std::string& path, double seconds);
