#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "Commands.h"
#include "PlaylistLoading.h"
#include "ReferenceTime.h"
#include "Seconds.h"

namespace {

struct Entry {
    SampleId id;
    std::string file;  // empty for an id that names no sample
    REFERENCE_TIME start;
    REFERENCE_TIME duration;
};

std::vector<Entry> Entries(const CLuSeamlessEngine& engine, REFERENCE_TIME& total) {
    std::vector<Entry> entries;
    total = 0;
    const auto& samples = engine.Document().SampleTable;
    for (SampleId id : engine.GetPlayList()) {
        auto sample = samples.find(id);
        const REFERENCE_TIME duration = engine.SampleDuration(id);
        entries.push_back({id, sample != samples.end() ? sample->second : "", total, duration});
        total = SaturatingAdd(total, duration);
    }
    return entries;
}

void PrintJson(const CLuSeamlessEngine& engine, bool covered) {
    REFERENCE_TIME total = 0;
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const Entry& e : Entries(engine, total)) {
        entries.push_back(
            {{"sampleId", e.id}, {"file", e.file}, {"start", e.start}, {"duration", e.duration}});
    }
    nlohmann::ordered_json out = {{"requested", engine.RequestedDuration()},
                                  {"covered", covered},
                                  {"total", total},
                                  {"entries", entries}};
    std::cout << out.dump(2) << '\n';
}

void PrintText(const CLuSeamlessEngine& engine, bool covered) {
    REFERENCE_TIME total = 0;
    const std::vector<Entry> entries = Entries(engine, total);
    std::printf("%12s %12s %6s  %s\n", "start", "length", "id", "file");
    for (const Entry& e : entries) {
        std::printf("%12s %12s %6d  %s\n", FormatSeconds(e.start).c_str(),
                    FormatSeconds(e.duration).c_str(), e.id,
                    e.file.empty() ? "(no such sample)" : e.file.c_str());
    }
    std::printf("total %s for %s requested: %s\n", FormatSeconds(total).c_str(),
                FormatSeconds(engine.RequestedDuration()).c_str(),
                covered ? "covered" : "NOT covered, the filter refuses this length");
}

}  // namespace

int RunArrange(const ArrangeOptions& options) {
    const REFERENCE_TIME duration = SecondsOption("--duration", options.duration);
    CLuSeamlessEngine engine;
    LoadPlaylist(engine, options.playlist);
    bool covered = true;
    if (duration > 0) {
        covered = engine.SetDuration(duration);
    }
    if (options.json) {
        PrintJson(engine, covered);
    } else {
        PrintText(engine, covered);
    }
    return 0;
}
