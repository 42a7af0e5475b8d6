// Turns the arrangement that `luseamless arrange --json` prints into the same piece for ffmpeg,
// in two forms:
// - FILTER_SCRIPT, a filter graph: every entry's file trimmed to the samples the engine plays
//   from it (after the first frame and the priming), concatenated in
//   order, cut to the requested duration and faded out linearly over its end (input k is the
//   k-th entry, output [out]);
// - CONCAT_LIST, what a user would write instead: the entries' files whole, in order, as a list
//   for ffmpeg's concat demuxer, to be cut and faded by the command.
//   peer_arrangement ARRANGEMENT.json DOCUMENT FADE_SECONDS FILTER_SCRIPT CONCAT_LIST
// Prints the filter graph's input files, one a line.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "AdtsFrameReader.h"
#include "BenchSamples.h"
#include "ReferenceTime.h"
#include "ScalableAudioDocument.h"
#include "StartUpSamples.h"

namespace {

// Per channel: what the engine leaves out of every file.
constexpr long long kStartUpSamples = startup::kUndeliveredSamples;

std::string NarrowPath(const std::wstring& folder, const std::string& file) {
    std::string path;
    for (wchar_t c : folder) {
        path.push_back(c == L'\\' ? '/' : static_cast<char>(c));
    }
    return path + file;
}

// A path inside the single quotes of a concat list: a quote closes, is escaped and reopens.
std::string ConcatQuoted(const std::string& path) {
    std::string quoted;
    for (char c : path) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: peer_arrangement ARRANGEMENT.json DOCUMENT FADE_SECONDS "
                     "FILTER_SCRIPT CONCAT_LIST\n";
        return 2;
    }
    nlohmann::json arrangement;
    try {
        std::ifstream in(argv[1]);
        arrangement = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        std::cerr << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    // An absolute document path gives absolute sample paths, whatever folder ffmpeg runs in.
    ScalableAudioDocument document;
    if (!document.LoadDocument(std::filesystem::absolute(argv[2]).wstring().c_str())) {
        std::cerr << argv[2] << ": cannot load the document\n";
        return 1;
    }
    const long long rate = bench::kSampleRate;
    const long long length =
        FramesBefore(arrangement.at("requested").get<REFERENCE_TIME>(), bench::kSampleRate);
    const long long fade = static_cast<long long>(std::floor(std::stod(argv[3]) * rate));

    std::ofstream script(argv[4], std::ios::trunc);
    std::ofstream list(argv[5], std::ios::trunc);
    list << "ffconcat version 1.0\n";
    int inputs = 0;
    for (const auto& entry : arrangement.at("entries")) {
        // Playing times are measured at one rate, whatever the files' own.
        const long long samples =
            NearestFrames(entry.at("duration").get<REFERENCE_TIME>(), kMeasuringRate);
        if (samples <= 0) {
            continue;
        }
        const std::string path =
            NarrowPath(document.SampleFolder, entry.at("file").get<std::string>());
        std::cout << path << "\n";
        list << "file '" << ConcatQuoted(path) << "'\n";
        script << "[" << inputs << ":a]atrim=start_sample=" << kStartUpSamples
               << ":end_sample=" << kStartUpSamples + samples << ",asetpts=N/SR/TB[a" << inputs
               << "];\n";
        ++inputs;
    }
    for (int i = 0; i < inputs; ++i) {
        script << "[a" << i << "]";
    }
    script << "concat=n=" << inputs << ":v=0:a=1,atrim=end_sample=" << length
           << ",afade=t=out:start_sample=" << length - fade << ":nb_samples=" << fade << "[out]\n";
    return script.flush() && list.flush() ? 0 : 1;
}
