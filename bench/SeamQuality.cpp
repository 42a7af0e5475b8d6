// Measures the seams of tracks cut by `luseamless split`: every track is cut into an intro, two
// loops A and B and an outro, the playlist is played as intro A B A B outro, and the piece is
// compared with the track's own segments in that order, lag 0. Prints Markdown table rows:
//   seam_quality TOOL WORK TRACK...
// For each track it also measures the same cuts encoded without context (each file alone) and
// with loop B encoded before the start of loop A (its successor in play order), and times the
// split of a 180-s excerpt of the first track.
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "EncoderInput.h"
#include "LuSeamlessEngine.h"
#include "Platform.h"
#include "SampleEncoder.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kSeamHalfWindow = 1024;
// The edge regions a seam window and a file's start-up reach; the middle of a file lies beyond.
constexpr std::int64_t kEdge = 2048;
constexpr double kExcerptSeconds = 180.0;

struct Track {
    std::vector<float> samples;
    unsigned channels = 0;
    unsigned rate = 0;
    std::int64_t Frames() const { return static_cast<std::int64_t>(samples.size() / channels); }
    std::vector<float> Between(std::int64_t begin, std::int64_t end) const {
        return {samples.begin() + begin * channels, samples.begin() + end * channels};
    }
};

Track ReadTrack(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    Track track;
    if (file == nullptr) {
        return track;
    }
    track.channels = static_cast<unsigned>(info.channels);
    track.rate = static_cast<unsigned>(info.samplerate);
    track.samples.resize(static_cast<std::size_t>(info.frames) * track.channels);
    track.samples.resize(
        static_cast<std::size_t>(sf_readf_float(file, track.samples.data(), info.frames)) *
        track.channels);
    sf_close(file);
    return track;
}

bool WriteTrack(const std::string& path, const Track& track) {
    SF_INFO info{};
    info.channels = static_cast<int>(track.channels);
    info.samplerate = static_cast<int>(track.rate);
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    const sf_count_t written = sf_writef_float(file, track.samples.data(), track.Frames());
    sf_close(file);
    return written == track.Frames();
}

// Intro, A, B, outro at sample positions that are no multiple of 1024; B and the outro leave a
// gap, so that B's successor in play is its neighbour in the track in no case.
struct Cuts {
    std::int64_t introEnd, aEnd, bEnd, outroBegin, outroEnd;
};

Cuts CutsFor(std::int64_t frames) {
    auto at = [&](double fraction) { return static_cast<std::int64_t>(frames * fraction) | 1; };
    return {at(0.12), at(0.41), at(0.68), at(0.74), at(0.97)};
}

std::string Frame(std::int64_t f) {
    return std::to_string(f) + "f";
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Runs split; false when it fails.
bool Split(const std::string& tool, const std::string& track, const Cuts& c,
           const std::string& folder, double& seconds) {
    const std::vector<std::string> arguments = {tool,
                                                "split",
                                                track,
                                                "-o",
                                                folder,
                                                "--intro",
                                                "0:" + Frame(c.introEnd),
                                                "--loop",
                                                "A=" + Frame(c.introEnd) + ":" + Frame(c.aEnd),
                                                "--loop",
                                                "B=" + Frame(c.aEnd) + ":" + Frame(c.bEnd),
                                                "--outro",
                                                Frame(c.outroBegin) + ":" + Frame(c.outroEnd)};
    fs::create_directories(folder);
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    const bool ran = authoring::RunProcess(arguments, -1, folder + "/split.log", error);
    seconds = Seconds(std::chrono::steady_clock::now() - start);
    if (!ran) {
        std::fprintf(stderr, "split failed: %s\n", error.c_str());
    }
    return ran;
}

struct Segment {
    const char* file;
    std::int64_t begin, end;
};

std::vector<Segment> Segments(const Cuts& c) {
    return {{"intro.aac", 0, c.introEnd},
            {"A.aac", c.introEnd, c.aEnd},
            {"B.aac", c.aEnd, c.bEnd},
            {"outro.aac", c.outroBegin, c.outroEnd}};
}

enum class Context { None, Neighbours, PlaySuccessorForB };

// Encodes the segments into folder as split names them.
bool EncodeVariant(const Track& t, const Cuts& c, Context context, const std::string& folder) {
    fs::create_directories(folder);
    for (const Segment& s : Segments(c)) {
        SampleEncodeRequest request;
        request.channels = t.channels;
        request.sampleRate = t.rate;
        request.content = t.Between(s.begin, s.end);
        if (context != Context::None) {
            request.before = t.Between(
                std::max<std::int64_t>(0, s.begin - authoring::kRealPreRollSamples), s.begin);
            std::int64_t after = s.end;
            if (context == Context::PlaySuccessorForB && std::string(s.file) == "B.aac") {
                after = c.introEnd;  // A follows B when the sequence repeats
            }
            request.after =
                t.Between(after, std::min(t.Frames(), after + authoring::kMaxTrailingSamples));
        }
        std::string error;
        if (!EncodeSampleFile(request, folder + "/" + s.file, error)) {
            std::fprintf(stderr, "%s: %s\n", s.file, error.c_str());
            return false;
        }
    }
    return true;
}

// The piece intro A B A B outro as the engine plays it, without fade: exactly as long as the
// files, as a longer piece would fit in another sequence before the outro.
std::vector<float> Play(const std::string& playlist) {
    CLuSeamlessEngine engine;
    std::vector<float> played;
    if (engine.Load(platform::AnsiToWide(playlist).c_str()).failed != StartStep::None) {
        return played;
    }
    const PieceMaterial& m = engine.Material();
    const REFERENCE_TIME duration =
        m.SampleDuration(m.intro) + m.SampleDuration(m.outro) + 2 * m.sequences.at(0).duration;
    if (!engine.SetDuration(duration) || !engine.StartPlayback()) {
        return played;
    }
    engine.SetFadingDuration(0);
    DecodedBlock block{};
    while (engine.ProduceBlock(block) == kBlockDelivered) {
        played.insert(played.end(), block.samples, block.samples + block.sampleCount);
    }
    return played;
}

double SnrDb(const std::vector<float>& played, const std::vector<float>& ideal, std::int64_t begin,
             std::int64_t end, unsigned channels) {
    double power = 0.0;
    double noise = 0.0;
    for (std::int64_t i = begin * channels; i < end * channels; ++i) {
        power += static_cast<double>(ideal[i]) * ideal[i];
        const double e = static_cast<double>(played[i]) - ideal[i];
        noise += e * e;
    }
    return 10.0 * std::log10(power / noise);
}

double LevelDbfs(const Track& t) {
    double power = 0.0;
    for (float v : t.samples) {
        power += static_cast<double>(v) * v;
    }
    return 10.0 * std::log10(power / t.samples.size());
}

struct SeamResult {
    std::string name;
    double snr;
    double floor;  // the lower middle-of-file SNR of its two files
};

// Seams and middles of one variant's piece; empty when it cannot be played.
std::vector<SeamResult> Measure(const Track& t, const Cuts& c, const std::string& playlist,
                                std::vector<double>& middles) {
    const std::vector<Segment> all = Segments(c);
    const std::vector<int> order = {0, 1, 2, 1, 2, 3};
    std::vector<float> ideal;
    std::vector<std::int64_t> starts;
    for (int i : order) {
        starts.push_back(static_cast<std::int64_t>(ideal.size() / t.channels));
        const std::vector<float> part = t.Between(all[i].begin, all[i].end);
        ideal.insert(ideal.end(), part.begin(), part.end());
    }
    std::vector<float> played = Play(playlist);
    std::vector<SeamResult> seams;
    // A piece's length in 100 ns units may hold the last frame of its outro only in part.
    if (played.size() + t.channels == ideal.size()) {
        ideal.resize(played.size());
    }
    if (played.size() != ideal.size()) {
        std::fprintf(stderr, "%s: played %zu values, expected %zu\n", playlist.c_str(),
                     played.size(), ideal.size());
        return seams;
    }
    middles.assign(all.size(), 0.0);
    for (std::size_t k = 0; k < 3; ++k) {  // intro, A, B at their first playing; outro last
        middles[order[k]] =
            SnrDb(played, ideal, starts[k] + kEdge, starts[k + 1] - kEdge, t.channels);
    }
    middles[3] = SnrDb(played, ideal, starts.back() + kEdge,
                       static_cast<std::int64_t>(ideal.size() / t.channels) - kEdge, t.channels);
    const char* names[] = {"intro", "A", "B", "outro"};
    for (std::size_t k = 1; k < order.size(); ++k) {
        const std::int64_t seam = starts[k];
        seams.push_back(
            {std::string(names[order[k - 1]]) + "→" + names[order[k]],
             SnrDb(played, ideal, seam - kSeamHalfWindow, seam + kSeamHalfWindow, t.channels),
             std::min(middles[order[k - 1]], middles[order[k]])});
    }
    return seams;
}

std::string Fixed(double v) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", v);
    return text;
}

// One row per seam: the variants' SNRs, the floor, and whether split's seam meets the goal.
void MeasureTrack(const std::string& tool, const std::string& name, const std::string& path,
                  const Track& t, const std::string& work) {
    const Cuts c = CutsFor(t.Frames());
    const std::string split = work + "/split";
    double seconds = 0.0;
    if (!Split(tool, path, c, split, seconds)) {
        return;
    }
    std::vector<double> middles;
    const std::vector<SeamResult> seams = Measure(t, c, split + "/playlist.xml", middles);
    std::vector<SeamResult> alone;
    std::vector<SeamResult> successor;
    std::vector<double> ignored;
    for (auto [context, folder, results] :
         {std::tuple{Context::None, work + "/alone", &alone},
          std::tuple{Context::PlaySuccessorForB, work + "/successor", &successor}}) {
        if (!EncodeVariant(t, c, context, folder)) {
            return;
        }
        fs::copy_file(split + "/playlist.xml", folder + "/playlist.xml",
                      fs::copy_options::overwrite_existing);
        *results = Measure(t, c, folder + "/playlist.xml", ignored);
    }
    if (seams.empty() || alone.size() != seams.size() || successor.size() != seams.size()) {
        return;
    }
    std::printf(
        "| %s (%s dBFS) | middles of intro / A / B / outro: %s / %s / %s / %s dB | | | | | "
        "| |\n",
        name.c_str(), Fixed(LevelDbfs(t)).c_str(), Fixed(middles[0]).c_str(),
        Fixed(middles[1]).c_str(), Fixed(middles[2]).c_str(), Fixed(middles[3]).c_str());
    for (std::size_t i = 0; i < seams.size(); ++i) {
        const SeamResult& s = seams[i];
        std::printf("| | %s | %s dB | %s dB | %s dB | %s dB | %s | %s |\n", s.name.c_str(),
                    Fixed(s.snr).c_str(), Fixed(alone[i].snr).c_str(),
                    Fixed(successor[i].snr).c_str(), Fixed(s.floor).c_str(),
                    s.snr >= s.floor - 1.0 ? "yes" : "**no**", s.snr >= 30.0 ? "yes" : "**no**");
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: seam_quality TOOL WORK TRACK...\n");
        return 2;
    }
    const std::string tool = argv[1];
    const std::string work = argv[2];
    std::printf(
        "| Track (level) | Seam | split (the track's neighbours as context) | each file alone | "
        "B encoded before A's start | lower middle of the two files | ≥ middle − 1 dB | ≥ 30 dB "
        "|\n|---|---|---|---|---|---|---|---|\n");
    Track quietest;
    std::string quietestName;
    for (int i = 3; i < argc; ++i) {
        const std::string path = argv[i];
        const Track t = ReadTrack(path);
        if (t.channels == 0) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        const std::string name = fs::path(path).stem().string();
        MeasureTrack(tool, name, path, t, work + "/" + std::to_string(i));
        if (quietest.channels == 0 || LevelDbfs(t) < LevelDbfs(quietest)) {
            quietest = t;
            quietestName = name;
        }
    }
    // The quietest track 20 dB quieter still.
    for (float& v : quietest.samples) {
        v *= 0.1f;
    }
    const std::string quiet = work + "/quiet.wav";
    if (!WriteTrack(quiet, quietest)) {
        return 1;
    }
    MeasureTrack(tool, quietestName + " −20 dB", quiet, quietest, work + "/quiet");

    // The first track's first 180 s, split into four files.
    Track excerpt = ReadTrack(argv[3]);
    excerpt.samples.resize(
        std::min(excerpt.samples.size(),
                 static_cast<std::size_t>(kExcerptSeconds * excerpt.rate) * excerpt.channels));
    const std::string excerptPath = work + "/excerpt.wav";
    double seconds = 0.0;
    if (!WriteTrack(excerptPath, excerpt) ||
        !Split(tool, excerptPath, CutsFor(excerpt.Frames()), work + "/excerpt", seconds)) {
        return 1;
    }
    std::printf("\nsplit of a %.0f-s track into four files: %.2f s wall time\n",
                static_cast<double>(excerpt.Frames()) / excerpt.rate, seconds);
    return 0;
}
