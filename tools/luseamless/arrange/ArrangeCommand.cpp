/*
 * Shows how the engine fills a requested length with samples, as JSON or as a table, and draws it
 * on request. The options are converted first, then the playlist is loaded and the duration and
 * fade are set on one engine. The ending is worked out from that engine's state, so it has to
 * follow those settings. Report and picture both read the same engine and ending, and the picture
 * also needs the playlist's audio.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "ArrangedSamples.h"
#include "ArrangementPlot.h"
#include "Commands.h"
#include "OutroEnding.h"
#include "OutroWarning.h"
#include "PlaylistLoading.h"
#include "ReferenceTime.h"
#include "Seconds.h"
#include "ToolErrors.h"

namespace {

nlohmann::ordered_json OptionalTime(const std::optional<REFERENCE_TIME>& time) {
    // An absent time becomes null, so the key is still there for a reader of the JSON.
    return time ? nlohmann::ordered_json(*time) : nlohmann::ordered_json(nullptr);
}

void PrintJson(const CLuSeamlessEngine& engine, bool covered, const OutroEnding& ending) {
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const ArrangedSample& e : ArrangedSamples(engine)) {
        entries.push_back(
            {{"sampleId", e.id}, {"file", e.file}, {"start", e.start}, {"duration", e.duration}});
    }
    // An ordered object keeps the keys in this order. Times are raw REFERENCE_TIME counts, so 1.5
    // s appears as 15000000, while the table prints seconds.
    nlohmann::ordered_json out = {{"requested", engine.RequestedDuration()},
                                  {"covered", covered},
                                  {"total", ending.arranged},
                                  {"endsInOutro", ending.endsInOutro},
                                  {"cleanBelow", OptionalTime(ending.cleanBelow)},
                                  {"cleanAbove", OptionalTime(ending.cleanAbove)},
                                  {"fade", engine.FadingDuration()},
                                  {"entries", entries}};
    std::cout << out.dump(2) << '\n';
}

void PrintText(const CLuSeamlessEngine& engine, bool covered, const OutroEnding& ending) {
    std::printf("%12s %12s %6s  %s\n", "start", "length", "id", "file");
    for (const ArrangedSample& e : ArrangedSamples(engine)) {
        std::printf("%12s %12s %6d  %s\n", FormatSeconds(e.start).c_str(),
                    FormatSeconds(e.duration).c_str(), e.id,
                    e.file.empty() ? "(no such sample)" : e.file.c_str());
    }
    std::printf("total %s for %s requested: %s\n", FormatSeconds(ending.arranged).c_str(),
                FormatSeconds(engine.RequestedDuration()).c_str(),
                covered ? "covered" : "NOT covered, the filter refuses this length");
    const std::string warning = OutroWarning(ending, engine.RequestedDuration());
    // The warning is held back when the length is refused, since the line above already says it
    // will not play.
    if (covered && !warning.empty()) {
        std::printf("warning: %s\n", warning.c_str());
    }
}

std::string PlotTitle(const CLuSeamlessEngine& engine, const std::string& playlist) {
    const std::string file = std::filesystem::path(playlist).filename().string();
    const auto& meta = engine.Document().MetaInfoTable;
    auto title = meta.find("Title");
    // A missing and an empty title both fall back to the file name; otherwise a title "Night" in
    // night.xml gives "Night (night.xml)".
    return title == meta.end() || title->second.empty() ? file : title->second + " (" + file + ")";
}

// The outro warning in short, for the picture's heading.
std::string PlotNotice(const OutroEnding& ending) {
    if (ending.endsInOutro) {
        return "";
    }
    std::string lengths;
    // The first length present brings ": try " and a second one " or ", as in ": try 61.000 s or
    // 75.500 s". With neither, the notice ends without advice.
    for (const auto& length : {ending.cleanBelow, ending.cleanAbove}) {
        if (length) {
            lengths += (lengths.empty() ? ": try " : " or ") + FormatSeconds(*length);
        }
    }
    // An outro that would start exactly where the arranged piece ends selects the first wording.
    return (ending.outroStart == ending.arranged ? "the piece is cut short"
                                                 : "the outro is never heard") +
           lengths;
}

void Plot(ArrangementPlotFile& picture, const PlotSize& size, const CLuSeamlessEngine& engine,
          const OutroEnding& ending, const std::string& playlist) {
    PlotContent content;
    content.title = PlotTitle(engine, playlist);
    content.notice = PlotNotice(ending);
    content.entries = ArrangedSamples(engine);
    content.requested = engine.RequestedDuration();
    content.fade = engine.FadingDuration();
    // The longer of the two, so that the cut and the last block both fit: 90 s arranged for 75 s
    // requested gives a span of 90 s.
    const REFERENCE_TIME span = std::max(engine.Arranged().total, content.requested);
    // The layout comes before the envelope because its width in pixels sets the number of columns;
    // the painter relies on one column a pixel.
    const PlotLayout layout = LayOutPlot(size, ReferenceTimeToSeconds(span));
    content.envelope = RenderEnvelope(playlist, content.requested, content.fade, layout.Columns(),
                                      layout.span / static_cast<double>(layout.Columns()));
    picture.Draw(layout, content);
}

}  // namespace

int RunArrange(const ArrangeOptions& options) {
    const REFERENCE_TIME duration = SecondsOption("--duration", options.duration);
    std::optional<REFERENCE_TIME> fade;
    if (options.fade) {
        fade = SecondsOption("--fade", *options.fade);
    }
    const PlotSize size = ParsePlotSize(options.plotSize);
    std::unique_ptr<ArrangementPlotFile> picture;
    if (!options.plot.empty()) {
        // Made before the engine loads anything, so an exception from it stops the command before
        // a report is printed.
        picture = std::make_unique<ArrangementPlotFile>(options.plot, size);
    }
    CLuSeamlessEngine engine;
    LoadPlaylist(engine, options.playlist);
    // Stays true for a duration of 0, where SetDuration is not called and the engine keeps the
    // duration it has after loading.
    bool covered = true;
    if (duration > 0) {
        // False means the length is refused. The report is still printed, and without --plot the
        // command still returns 0.
        covered = engine.SetDuration(duration);
    }
    if (fade) {
        engine.SetFadingDuration(*fade);
    }
    const OutroEnding ending = FindOutroEnding(engine.Material(), engine.RequestedDuration());
    if (options.json) {
        PrintJson(engine, covered, ending);
    } else {
        PrintText(engine, covered, ending);
    }
    if (picture) {
        // Sends the report out before the drawing, or the exception below, takes over.
        std::fflush(stdout);
        if (!covered) {
            throw CommandFailure("--plot: the filter refuses " +
                                 FormatSeconds(engine.RequestedDuration()) +
                                 " for this playlist, so there is no piece to draw");
        }
        Plot(*picture, size, engine, ending, options.playlist);
    }
    return 0;
}
