/*
 * Makes a piece of a requested length from one track: it picks a loop, plans the piece, writes the
 * sample files with a playlist, and renders that playlist. Each stage feeds the next, and failures
 * before the render are thrown as exceptions. The sample files go to the folder the user keeps, or
 * else to a scratch folder.
 */
#include <cstdio>
#include <filesystem>

#include "AudioInput.h"
#include "Commands.h"
#include "EncoderInput.h"
#include "FitPlan.h"
#include "ScratchFolder.h"
#include "Seconds.h"
#include "SplitWriting.h"
#include "ToolErrors.h"
#include "TrackLoops.h"

namespace {

constexpr double kFadeInLoop = 4.0;

}  // namespace

int RunFit(const FitOptions& options) {
    // Written as a negation so that NaN is refused as well.
    if (!(options.duration > 0.0)) {
        throw UsageError("--duration: give the piece's length, above 0 seconds");
    }
    const REFERENCE_TIME requested = SecondsOption("--duration", options.duration);
    if (options.fade) {
        SecondsOption("--fade", *options.fade);
    }
    std::FILE* log = options.quiet ? nullptr : stderr;
    auto say = [&](const std::string& line) {
        if (log != nullptr) {
            std::fprintf(log, "%s\n", line.c_str());
            std::fflush(log);
        }
    };

    const AudioContent audio = ReadAudio(options.track);
    std::string error;
    if (!authoring::CheckFormat(audio.channels, audio.sampleRate, error)) {
        throw CommandFailure(options.track + ": " + error);
    }
    char length[64];
    std::snprintf(length, sizeof(length), "%.1f s",
                  static_cast<double>(audio.Frames()) / audio.sampleRate);
    say("finding the loop of " + options.track + " (" + length + ")");
    // With onlyTags set, a tags' loop that passes its checks spares the search.
    const TrackLoops loops = StudyTrack(audio, options.track, LoopRange{}, 5, true);
    const loops::LoopCandidate& chosen = ChosenLoop(loops, options.track);
    say(ChosenLoopLine(loops, chosen));
    const FitPlan plan = PlanFit(audio, chosen, requested);
    say(plan.note);

    // Declared at this level so that it lives until RunRender has returned, since the playlist may
    // lie inside it.
    authoring::ScratchFolder scratch;
    std::string folder;
    if (options.keep) {
        folder = *options.keep;
    } else if (scratch.Made()) {
        folder = scratch.File(".");
    } else {
        throw CommandFailure("cannot make a temporary folder for the sample files");
    }
    // A fade given by the user wins, even one of 0. Otherwise a piece that ends with the outro
    // gets none.
    const double fade = options.fade.value_or(plan.endsWithOutro ? 0.0 : kFadeInLoop);
    SplitOptions split;
    split.source = "the parts of " + options.track;
    split.folder = folder;
    split.sequences = plan.sequences;
    split.duration = options.duration;
    split.fade = fade;
    split.bitrate = options.bitrate;
    // The segments count frames in plan.audio, which can differ from the track that was read.
    WriteSplit(plan.audio, plan.segments, split, log);

    RenderOptions render;
    render.playlist = (std::filesystem::path(folder) / split.playlist).string();
    render.output = options.output;
    render.duration = options.duration;
    render.fade = fade;
    render.quiet = options.quiet;
    return RunRender(render);
}
