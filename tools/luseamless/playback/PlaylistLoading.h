#pragma once
// Loads a playlist into an engine the way the filter does, and says in plain words why one
// that the filter refuses cannot be loaded.

#include <string>

#include "LuSeamlessEngine.h"

// The document loaded and measured, its default duration arranged; the engine stopped.
void LoadPlaylist(CLuSeamlessEngine& engine, const std::string& path);

// The filter's load: started with the preset duration and no preset fade.
void StartPlaylist(CLuSeamlessEngine& engine, const std::string& path,
                   REFERENCE_TIME presetDuration);
