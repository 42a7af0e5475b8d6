/*
 * Prints what a playlist holds, as indented JSON or as aligned text. RunInfo loads the playlist
 * into an engine of its own, starts and stops playback once to learn the stream's format, then
 * hands both to one of the two printers. The printers take the engine as const and read the same
 * document and measured material, so a new fact has to be added to each of them. A playlist that
 * fails to load ends in an exception before anything is printed.
 */
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "Commands.h"
#include "Paths.h"
#include "PlaylistLoading.h"
#include "Seconds.h"

namespace {

struct StreamFormat {
    bool known = false;  // false when the intro's file cannot be opened
    std::uint32_t channels = 0;
    std::uint32_t sampleRate = 0;
};

// The format the filter's pin takes from the first header of the first file.
StreamFormat StartedFormat(CLuSeamlessEngine& engine) {
    StreamFormat format;
    // A failed start is no error here: it leaves known false, and the rest of the playlist still
    // prints.
    format.known = engine.StartPlayback();
    // Both values are copied before the stop, so the printers do not depend on what a stopped
    // engine reports.
    format.channels = engine.StreamChannels();
    format.sampleRate = engine.StreamSampleRate();
    engine.StopPlayback();
    return format;
}

// The comma goes before each id but the first, so none trails: ids 3, 1, 2 give "3,1,2", and an
// empty list gives an empty text.
std::string SequenceText(const std::vector<SampleId>& ids) {
    std::string text;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        text += (i == 0 ? "" : ",") + std::to_string(ids[i]);
    }
    return text;
}

void PrintJson(const CLuSeamlessEngine& engine, const StreamFormat& format) {
    const ScalableAudioDocument& d = engine.Document();
    // ordered_json keeps keys in the order they are inserted, where plain json would sort them.
    nlohmann::ordered_json meta = nlohmann::ordered_json::object();
    for (const auto& [key, value] : d.MetaInfoTable) {
        meta[key] = value;
    }
    nlohmann::ordered_json samples = nlohmann::ordered_json::array();
    for (const auto& [id, name] : d.SampleTable) {
        samples.push_back({{"sampleId", id},
                           {"file", name},
                           {"duration", engine.Material().SampleDuration(id)},
                           {"frames", engine.Material().SampleFrames(id)}});
    }
    nlohmann::ordered_json sequences = nlohmann::ordered_json::array();
    // The measured sequences are matched to the document's by index; at() throws instead of
    // reading past the end should the measured list be shorter.
    for (std::size_t i = 0; i < d.SequenceList.size(); ++i) {
        sequences.push_back(
            {{"ids", d.SequenceList[i]}, {"duration", engine.Material().sequences.at(i).duration}});
    }
    // channels and sampleRate start as null and are replaced only when the format is known, so a
    // reader of the JSON finds both keys either way.
    nlohmann::ordered_json out = {{"meta", meta},
                                  {"sampleFolder", DisplayPath(d.GetSampleFolder())},
                                  {"intro", d.IntroSampleId},
                                  {"outro", d.OutroSampleId},
                                  {"samples", samples},
                                  {"sequences", sequences},
                                  {"defaultDuration", d.GetDefaultDuration()},
                                  {"defaultFadingDuration", d.GetDefaultFadingDuration()},
                                  {"channels", nullptr},
                                  {"sampleRate", nullptr}};
    if (format.known) {
        out["channels"] = format.channels;
        out["sampleRate"] = format.sampleRate;
    }
    std::cout << out.dump(2) << '\n';
}

void PrintText(const std::string& path, const CLuSeamlessEngine& engine,
               const StreamFormat& format) {
    const ScalableAudioDocument& d = engine.Document();
    std::printf("playlist          %s\n", path.c_str());
    for (const auto& [key, value] : d.MetaInfoTable) {
        std::printf("meta              %s = %s\n", key.c_str(), value.c_str());
    }
    std::printf("sample folder     %s\n", DisplayPath(d.GetSampleFolder()).c_str());
    std::printf("intro, outro      %d, %d\n", d.IntroSampleId, d.OutroSampleId);
    std::printf("default duration  %g s, fading %g s\n", d.GetDefaultDuration(),
                d.GetDefaultFadingDuration());
    if (format.known) {
        std::printf("stream            %u channels, %u Hz\n", format.channels, format.sampleRate);
    } else {
        std::printf("stream            unknown: the intro's file cannot be opened\n");
    }
    std::printf("samples\n");
    for (const auto& [id, name] : d.SampleTable) {
        // The cast makes the frame count match %lld whatever integer type SampleFrames returns.
        std::printf("  %6d %12s %10lld frames  %s\n", id,
                    FormatSeconds(engine.Material().SampleDuration(id)).c_str(),
                    static_cast<long long>(engine.Material().SampleFrames(id)), name.c_str());
    }
    std::printf("sequences\n");
    for (std::size_t i = 0; i < d.SequenceList.size(); ++i) {
        // Sequences are numbered from 1 for the reader, so SequenceList[0] prints as 1.
        std::printf("  %6zu %12s  %s\n", i + 1,
                    FormatSeconds(engine.Material().sequences.at(i).duration).c_str(),
                    SequenceText(d.SequenceList[i]).c_str());
    }
}

}  // namespace

int RunInfo(const InfoOptions& options) {
    CLuSeamlessEngine engine;
    LoadPlaylist(engine, options.playlist);
    // Needs the loaded playlist, and has to come before printing because a const engine cannot be
    // started.
    const StreamFormat format = StartedFormat(engine);
    if (options.json) {
        PrintJson(engine, format);
    } else {
        PrintText(options.playlist, engine, format);
    }
    return 0;
}
