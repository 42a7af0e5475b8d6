/*
 * Puts failures of a start, a seek or a running playback into one line for the user.
 * StartFailureText chooses its words by the step that StartResult reports as failed and fills in
 * the file, element, position or length stored there. SeekFailure asks the engine itself what lies
 * at the wanted time.
 */
#include "FailureReasons.h"

#include "DisplayText.h"

namespace {

std::string Place(const std::string& path, const StartResult& result) {
    // A row of 0 or less stands for no position, which leaves the bare path; row 12 and column 5
    // give "path:12:5".
    if (result.row <= 0) {
        return path;
    }
    return path + ":" + std::to_string(result.row) + ":" + std::to_string(result.column);
}

}  // namespace

std::string StartFailureText(const std::string& path, const StartResult& result) {
    switch (result.failed) {
        case StartStep::None:
            break;
        case StartStep::DecoderLibrary:
            return "the decoder library " + DisplayPath(result.file) + " " + result.reason;
        case StartStep::PlaylistUnreadable:
        case StartStep::PlaylistRefused:
            return Place(path, result) + ": " + result.reason;
        case StartStep::SampleFile:
            // With no file to name, the message points to the playlist element instead.
            if (result.file.empty()) {
                return path + ": playback cannot start: <" + result.element + "> " + result.reason;
            }
            return path + ": playback cannot start: " + DisplayPath(result.file) + " " +
                   result.reason;
        case StartStep::LengthNotCovered:
            return path + ": " + FormatSeconds(result.length) +
                   " cannot be arranged from its sequences (see 'luseamless arrange')";
        case StartStep::NoStreamFormat:
            return path +
                   ": the intro's first frame header declares no channel count or sample rate, "
                   "so the filter delivers no audio";
    }
    // Reached for StartStep::None, so a start that did not fail gives an empty text.
    return {};
}

std::string SeekFailure(const CLuSeamlessEngine& engine, REFERENCE_TIME start) {
    // No file at start is reported as a time outside the arranged piece, together with its total
    // length; otherwise the file found there is named as the cause.
    const std::wstring file = engine.SampleFileAt(start);
    if (file.empty()) {
        return "cannot start at " + FormatSeconds(start) + ": the arranged piece lasts " +
               FormatSeconds(engine.Arranged().total);
    }
    return "cannot start at " + FormatSeconds(start) + ": " + DisplayPath(file) +
           " cannot be played from there; it is missing or damaged";
}

std::string PlaybackFailure(const std::string& path, double seconds) {
    return "playback failed at " + FormatSecondsValue(seconds) + " (see 'luseamless check " + path +
           "')";
}
