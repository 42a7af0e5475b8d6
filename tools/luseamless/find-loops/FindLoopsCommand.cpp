/*
 * Runs the loop search on one track: checks the options, reads and studies the audio, prints the
 * report, then draws the plot and writes labels and tags as far as they were asked for. Report and
 * plot come before the check for a usable loop, so they appear even when the command then fails.
 * Labels and tags are made from the best candidate and need one. Failures leave as exceptions; a
 * return is always 0.
 */
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "ArrangementPlot.h"
#include "AudioInput.h"
#include "Commands.h"
#include "LoopLabels.h"
#include "LoopPlot.h"
#include "LoopReport.h"
#include "LoopTags.h"
#include "ToolErrors.h"
#include "TrackLoops.h"

namespace {

LoopRange CheckedRange(const FindLoopsOptions& options) {
    if (options.top < 1) {
        throw UsageError("--top: give at least 1 candidate");
    }
    if (!(std::isfinite(options.minLoop) && options.minLoop > 0.0)) {
        throw UsageError("--min-loop: give a length above 0 seconds");
    }
    // A maximum of 0 means no limit, so only one above 0 is held against the minimum: 0 passes
    // with a minimum of 5, while 3 is refused.
    if (!(std::isfinite(options.maxLoop) && options.maxLoop >= 0.0) ||
        (options.maxLoop > 0.0 && options.maxLoop < options.minLoop)) {
        throw UsageError("--max-loop: give a length of at least --min-loop's, or 0 for any");
    }
    return {options.minLoop, options.maxLoop};
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing before the test brings out errors still held in the buffer; a file that failed to
    // open fails here too.
    if (!out.flush()) {
        throw CommandFailure("cannot write " + path);
    }
}

}  // namespace

int RunFindLoops(const FindLoopsOptions& options) {
    const LoopRange range = CheckedRange(options);
    std::unique_ptr<ArrangementPlotFile> plot;
    if (!options.plot.empty()) {
        plot = std::make_unique<ArrangementPlotFile>(options.plot, LoopPlotSize(options.top + 1));
    }
    const AudioContent audio = ReadAudio(options.track);
    const TrackLoops loops = StudyTrack(audio, options.track, range, options.top, false);
    std::fputs(options.json ? LoopReportJson(audio, loops).c_str()
                            : LoopReportText(options.track, audio, loops).c_str(),
               stdout);
    // Pushes the report out before the plotting and the steps that may throw.
    std::fflush(stdout);
    if (plot) {
        const std::string title = std::filesystem::path(options.track).filename().string();
        plot->Draw([&](cairo_t* cr, const PlotSize& size) { PaintLoops(cr, size, title, loops); });
    }
    const loops::LoopCandidate* best = loops.Best();
    if (best == nullptr) {
        throw CommandFailure(NoUsableLoop(loops, options.track));
    }
    if (!options.labels.empty()) {
        WriteText(options.labels, LoopLabelTrack(*best, audio.sampleRate));
    }
    if (!options.writeTags.empty()) {
        std::string error;
        // Tags go to the path given for them, with the track as the source.
        if (!loops::WriteLoopTags(options.track, options.writeTags, best->loopStart, best->loopEnd,
                                  error)) {
            throw CommandFailure(error);
        }
    }
    return 0;
}
