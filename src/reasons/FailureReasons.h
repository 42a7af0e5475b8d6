#pragma once
// One line for the user on why a playlist cannot be played, for every front end of the engine.

#include <string>

#include "LuSeamlessEngine.h"

// "the decoder library .../rbdec.so is missing", or empty when it lies beside the module.
std::string MissingDecoderLibrary();

// Why InitAndStart refused the playlist at path (as the user gave it) with presetDuration.
struct StartRefusal {
    enum class Kind {
        DecoderMissing,      // the decoder library is not beside the module
        DocumentUnreadable,  // the playlist file cannot be opened
        DocumentRefused,     // the loader refuses the document; 'luseamless check' says where
        DurationNotCovered,  // the sequences cannot fill the preset duration
        PlaybackNotStarted,  // the intro's file cannot be opened or decoded
    };
    Kind kind;
    std::string reason;
};
StartRefusal ExplainStartFailure(const std::string& path, REFERENCE_TIME presetDuration);

// A started engine whose first header declares no channel count or sample rate.
std::string NoStreamFormat(const std::string& path);

// Seek to start failed on the engine.
std::string SeekFailure(const CLuSeamlessEngine& engine, REFERENCE_TIME start);

// ProduceBlock failed after the piece had reached seconds.
std::string PlaybackFailure(const std::string& path, double seconds);

// A start position past the end of a piece of length.
std::string SeekBeyondEnd(REFERENCE_TIME start, REFERENCE_TIME length);
