#pragma once
// Which step of loading and starting a playlist failed, and why, in the terms of that step.
// Front ends turn it into their own messages.

#include <string>
#include <utility>

#include "ReferenceTime.h"

enum class StartStep {
    None,                // started
    DecoderLibrary,      // the decoder library is missing or unusable
    PlaylistUnreadable,  // the playlist file cannot be read
    PlaylistRefused,     // the loader or the engine refuses what the playlist says
    SampleFile,          // a sample file has no name, or the first cannot be played
    LengthNotCovered,    // the sequences cannot fill the length
    NoStreamFormat,      // started, but the first frame header declares no channels or rate
};

struct StartResult {
    StartStep failed = StartStep::None;
    std::wstring file;    // the decoder library, the playlist or the sample file concerned
    std::string element;  // PlaylistRefused, SampleFile: the element it concerns, if one
    int row = 0;          // where the loader found it, from 1; 0 when it has no place
    int column = 0;
    std::string reason;         // what is said of the file or the element, as "is empty"
    REFERENCE_TIME length = 0;  // LengthNotCovered: the length asked for

    static StartResult Failed(StartStep step, std::wstring file, std::string element = {},
                              std::string reason = {}) {
        StartResult result;
        result.failed = step;
        result.file = std::move(file);
        result.element = std::move(element);
        result.reason = std::move(reason);
        return result;
    }

    // NoStreamFormat leaves the engine started: a host may still hold a stream that delivers
    // nothing.
    bool Started() const {
        return failed == StartStep::None || failed == StartStep::NoStreamFormat;
    }
};
