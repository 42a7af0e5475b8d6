#include "PlaylistLoading.h"

#include <filesystem>
#include <stdexcept>

#include "Paths.h"
#include "Platform.h"
#include "PlaylistReview.h"
#include "Seconds.h"
#include "ToolErrors.h"

namespace {

// The engine binds the decoder before it reads the playlist.
void ThrowIfDecoderMissing() {
    const std::string decoder =
        DisplayPath(platform::ModuleFolder() + platform::kDecoderLibraryName);
    std::error_code ignored;
    if (!std::filesystem::exists(decoder, ignored)) {
        throw CommandFailure("the decoder library " + decoder + " is missing");
    }
}

std::string WhyRefused(const std::string& path) {
    ThrowIfDecoderMissing();
    const Findings findings = ReviewPlaylist(path);
    if (const Finding* first = findings.FirstRefusal()) {
        return first->where + ": " + first->text;
    }
    return path + ": the playlist cannot be loaded";
}

}  // namespace

void LoadPlaylist(CLuSeamlessEngine& engine, const std::string& path) {
    try {
        engine.InitEngine(WidePath(path).c_str());
    } catch (const std::exception&) {
        throw CommandFailure(WhyRefused(path));
    }
}

void StartPlaylist(CLuSeamlessEngine& engine, const std::string& path,
                   REFERENCE_TIME presetDuration) {
    if (engine.InitAndStart(WidePath(path).c_str(), presetDuration, 0)) {
        return;
    }
    ThrowIfDecoderMissing();
    CLuSeamlessEngine probe;
    LoadPlaylist(probe, path);
    if (presetDuration > 0 && !probe.SetDuration(presetDuration)) {
        throw CommandFailure(path + ": " + FormatSeconds(presetDuration) +
                             " cannot be arranged from its sequences (see 'luseamless arrange')");
    }
    throw CommandFailure(path +
                         ": playback cannot start: the intro's file cannot be opened or "
                         "decoded (see 'luseamless check')");
}
