/*
 * Arranges a playlist for a requested length and prints the result. RunArrange loads the document
 * into an engine, lets it arrange, asks FindOutroEnding how the piece ends, and hands the engine,
 * the coverage and the ending to one of two printers. Both list the entries through
 * ArrangedEntries, so their start times agree.
 */
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "ArrangedEntries.h"
#include "Commands.h"
#include "OutroEnding.h"
#include "OutroWarning.h"
#include "PlaylistLoading.h"
#include "ReferenceTime.h"
#include "Seconds.h"

namespace {

// An absent time becomes JSON null, so its key is still there for readers to find.
nlohmann::ordered_json OptionalTime(const std::optional<REFERENCE_TIME>& time) {
    return time ? nlohmann::ordered_json(*time) : nlohmann::ordered_json(nullptr);
}

// Times go out as raw REFERENCE_TIME counts of 100 ns, so 1.5 s prints as 15000000; ordered_json
// keeps the keys in the order written here.
void PrintJson(const CLuSeamlessEngine& engine, bool covered, const OutroEnding& ending) {
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const ArrangedEntry& e : ArrangedEntries(engine)) {
        entries.push_back(
            {{"sampleId", e.id}, {"file", e.file}, {"start", e.start}, {"duration", e.duration}});
    }
    nlohmann::ordered_json out = {{"requested", engine.RequestedDuration()},
                                  {"covered", covered},
                                  {"total", ending.arranged},
                                  {"endsInOutro", ending.endsInOutro},
                                  {"cleanBelow", OptionalTime(ending.cleanBelow)},
                                  {"cleanAbove", OptionalTime(ending.cleanAbove)},
                                  {"entries", entries}};
    std::cout << out.dump(2) << '\n';
}

void PrintText(const CLuSeamlessEngine& engine, bool covered, const OutroEnding& ending) {
    std::printf("%12s %12s %6s  %s\n", "start", "length", "id", "file");
    for (const ArrangedEntry& e : ArrangedEntries(engine)) {
        std::printf("%12s %12s %6d  %s\n", FormatSeconds(e.start).c_str(),
                    FormatSeconds(e.duration).c_str(), e.id,
                    e.file.empty() ? "(no such sample)" : e.file.c_str());
    }
    std::printf("total %s for %s requested: %s\n", FormatSeconds(ending.arranged).c_str(),
                FormatSeconds(engine.RequestedDuration()).c_str(),
                covered ? "covered" : "NOT covered, the filter refuses this length");
    const std::string warning = OutroWarning(ending, engine.RequestedDuration());
    // The outro warning is left out when the length is not covered, since the line above already
    // says that the filter refuses it.
    if (covered && !warning.empty()) {
        std::printf("warning: %s\n", warning.c_str());
    }
}

}  // namespace

int RunArrange(const ArrangeOptions& options) {
    const REFERENCE_TIME duration = SecondsOption("--duration", options.duration);
    CLuSeamlessEngine engine;
    LoadPlaylist(engine, options.playlist);
    bool covered = true;
    // Zero or less leaves the duration the playlist loaded with, and covered stays true because
    // nothing was asked of the engine.
    if (duration > 0) {
        covered = engine.SetDuration(duration);
    }
    const OutroEnding ending = FindOutroEnding(engine);
    if (options.json) {
        PrintJson(engine, covered, ending);
    } else {
        PrintText(engine, covered, ending);
    }
    return 0;
}
