/*
 * Finds out why a start failed by going through its steps again, and words the failures of seeking
 * and playback. ExplainStartFailure checks the decoder, the file, the document and the duration in
 * that order and returns at the first that fails, so each later answer relies on the earlier
 * checks having passed.
 */
#include "FailureReasons.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "DisplayText.h"
#include "Platform.h"

std::string MissingDecoderLibrary() {
    const std::string decoder =
        DisplayPath(platform::ModuleFolder() + platform::kDecoderLibraryName);
    // With an error code exists does not throw; a path that cannot be examined counts as missing.
    std::error_code ignored;
    if (std::filesystem::exists(decoder, ignored)) {
        return {};
    }
    return "the decoder library " + decoder + " is missing";
}

StartRefusal ExplainStartFailure(const std::string& path, REFERENCE_TIME presetDuration) {
    // The engine binds the decoder before it reads the playlist.
    std::string missing = MissingDecoderLibrary();
    if (!missing.empty()) {
        return {StartRefusal::Kind::DecoderMissing, missing};
    }
    const std::wstring widePath = platform::AnsiToWide(path);
    // Opened only to learn whether it can be read and, if not, the system's reason; the engine
    // below opens the playlist by path itself.
    std::FILE* file = platform::OpenForReading(widePath);
    if (file == nullptr) {
        return {StartRefusal::Kind::DocumentUnreadable,
                path + ": cannot be read: " + std::strerror(errno)};
    }
    std::fclose(file);
    // An engine of its own repeats the load, so the caller's engine is neither needed nor changed.
    CLuSeamlessEngine probe;
    try {
        probe.InitEngine(widePath.c_str());
    } catch (const std::exception&) {
        return {StartRefusal::Kind::DocumentRefused,
                path + ": the playlist cannot be loaded (see 'luseamless check " + path + "')"};
    }
    // A preset of 0 or less asks for no particular length and skips this check.
    if (presetDuration > 0 && !probe.SetDuration(presetDuration)) {
        return {StartRefusal::Kind::DurationNotCovered,
                path + ": " + FormatSeconds(presetDuration) +
                    " cannot be arranged from its sequences (see 'luseamless arrange')"};
    }
    // Reached by elimination: decoder, file, document and length have passed, which leaves the
    // start of playback itself.
    return {StartRefusal::Kind::PlaybackNotStarted,
            path +
                ": playback cannot start: the intro's file cannot be opened or decoded (see "
                "'luseamless check')"};
}

std::string NoStreamFormat(const std::string& path) {
    return path +
           ": the intro's first frame header declares no channel count or sample rate, so the "
           "filter delivers no audio";
}

std::string SeekFailure(const CLuSeamlessEngine& engine, REFERENCE_TIME start) {
    // Both causes are offered because nothing here tells a start past the end from a damaged file.
    return "cannot start at " + FormatSeconds(start) + ": the arranged piece lasts " +
           FormatSeconds(engine.ArrangedDuration()) + ", or the file there is damaged";
}

std::string PlaybackFailure(const std::string& path, double seconds) {
    return "playback failed at " + FormatSecondsValue(seconds) + " (see 'luseamless check " + path +
           "')";
}

std::string SeekBeyondEnd(REFERENCE_TIME start, REFERENCE_TIME length) {
    return "cannot start at " + FormatSeconds(start) + ": the piece lasts " + FormatSeconds(length);
}
