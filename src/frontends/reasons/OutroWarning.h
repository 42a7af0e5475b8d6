#pragma once
// The one line that tells an author the piece stops before its outro, with the nearest
// lengths that end with it.

#include <string>

#include "LuSeamlessEngine.h"
#include "OutroEnding.h"

// Empty when the request ends inside the outro or at its end.
std::string OutroWarning(const OutroEnding& ending, REFERENCE_TIME requested);

// The same for the piece the engine has arranged.
std::string UnheardOutroWarning(const CLuSeamlessEngine& engine);
