// Turns the arrangement that `luseamless arrange --json` prints into the same piece for ffmpeg,
// in two forms:
// - FILTER_SCRIPT, a filter graph: every entry's file trimmed to the samples the engine plays
//   from it (after the first frame and the priming, 2624 samples per channel), concatenated in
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

#include "BenchSamples.h"
#include "ScalableAudioDocument.h"

namespace {

// Per channel: what the engine leaves out of every file.
constexpr long long kStartUpSamples = 2624;
// One sample at 44.1 kHz in REFERENCE_TIME units; playing times are measured at this rate.
constexpr double kUnitsPerSample = 10000000.0 / 44100.0;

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
        static_cast<long long>(std::floor(arrangement.at("requested").get<double>() / 1e7 * rate));
    const long long fade = static_cast<long long>(std::floor(std::stod(argv[3]) * rate));

    std::ofstream script(argv[4], std::ios::trunc);
    std::ofstream list(argv[5], std::ios::trunc);
    list << "ffconcat version 1.0\n";
    int inputs = 0;
    for (const auto& entry : arrangement.at("entries")) {
        const long long samples =
            std::llround(entry.at("duration").get<double>() / kUnitsPerSample);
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
