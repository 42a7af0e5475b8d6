// Measures find-loops and fit on real music: for every track the CPU time of
// `luseamless find-loops` (user and system, one process, single-threaded), its best loop with
// the parts of its score, and whether `fit` renders a five-minute piece of exactly its length.
// Prints Markdown table rows, then the goal's row:
//   loop_finding TOOL WORK TRACK...
#include <fcntl.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the given tool as a child process on one track after another, first to find loops and then,
// if there is a candidate, to fit the track to a fixed length. main reads the JSON that the child
// left in the work folder, converts its frame numbers to seconds with the track's rate and prints
// one table row. The fitted WAV is checked by its frame count. CPU times scaled to three minutes
// feed a worst value, which the closing line judges. The work files are reused for every track, so
// each result is read before the next run.
constexpr double kFitSeconds = 300.0;
// The length of music to which CPU times are scaled before they are compared with the goal.
constexpr double kGoalSeconds = 180.0;

// exitCode stays -1 when the child could not be started or waited for, or was ended by a signal.
struct Run {
    int exitCode = -1;
    double cpuSeconds = 0.0;
    std::string out;
};

// The program with its arguments, standard output into a file, its CPU time from the kernel.
Run RunMeasured(const std::vector<std::string>& arguments, const std::string& outputPath) {
    Run run;
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = open("/dev/null", O_RDWR);
        // Only standard output is kept. Error output is dropped, so messages do not get into the
        // JSON.
        dup2(null, 0);
        dup2(out, 1);
        dup2(null, 2);
        std::vector<char*> argv;
        for (const std::string& a : arguments) {
            // execv wants pointers to non-const characters. They point into arguments, which lives
            // until the call, and the list has to end with a null pointer.
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        // execv does not search PATH, so the first argument must be a path to the program.
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit leaves the stdio buffers copied from the parent
        // unwritten, where exit would flush them into the output file.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, so earlier runs do not add to it.
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    std::ifstream in(outputPath, std::ios::binary);
    run.out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

// Opening is enough to learn the length. The -1 for an unreadable file can never equal an expected
// count.
std::int64_t WavFrames(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        return -1;
    }
    sf_close(file);
    return info.frames;
}

// The format must take exactly one double. Text beyond 63 characters is cut.
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: loop_finding TOOL WORK TRACK...\n");
        return 2;
    }
    const std::string tool = fs::absolute(argv[1]).string();
    const fs::path work = argv[2];
    fs::create_directories(work);
    std::printf(
        "| Track | Length | Tempo | End | Best loop | Score | match / spectral / loudness / "
        "harmony / beat / repetition | Outro | find-loops CPU | CPU per 3 min | fit to 300 s |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    double worstPerGoal = 0.0;
    for (int i = 3; i < argc; ++i) {
        const std::string track = argv[i];
        const std::string name = fs::path(track).filename().string();
        const Run found = RunMeasured({tool, "find-loops", track, "--json", "--top", "3"},
                                      (work / "found.json").string());
        const nlohmann::json report = nlohmann::json::parse(found.out, nullptr, false);
        // Unparsable output gives a discarded value, which is not an object either, so one test
        // covers both cases.
        if (!report.is_object()) {
            std::printf("| %s | find-loops failed (exit %d) |\n", name.c_str(), found.exitCode);
            continue;
        }
        const double rate = report["rate"].get<double>();
        const double seconds = report["frames"].get<double>() / rate;
        // A track of 240 s that took 2.4 s of CPU counts as 2.4 * 180 / 240 = 1.8 s. The lower
        // bound of 1 keeps an empty track from dividing by zero.
        const double perGoal = found.cpuSeconds * kGoalSeconds / std::max(seconds, 1.0);
        // Tracks under a minute show their value in the row but do not enter the worst one.
        worstPerGoal = std::max(worstPerGoal, seconds >= 60.0 ? perGoal : 0.0);
        std::string loop = "no usable loop";
        std::string score = "";
        std::string parts = "";
        std::string outro = "";
        std::string fit = "";
        // Without a candidate, fit is not run and the cells after the loop stay empty.
        if (!report["candidates"].empty()) {
            const nlohmann::json& best = report["candidates"][0];
            const double start = best["loopStart"].get<double>() / rate;
            const double end = best["loopEnd"].get<double>() / rate;
            loop = Format("%.3f", start) + "–" + Format("%.3f s", end) + " (" +
                   Format("%.3f s", end - start) + ", " +
                   Format("%.2f beats", best["beats"].get<double>()) + ")";
            score = Format("%.1f", best["score"].get<double>());
            const nlohmann::json& p = best["parts"];
            parts = Format("%.2f", p["match"].get<double>()) + " / " +
                    Format("%.2f", p["spectral"].get<double>()) + " / " +
                    Format("%.2f", p["loudness"].get<double>()) + " / " +
                    Format("%.2f", p["harmony"].get<double>()) + " / " +
                    Format("%.2f", p["beat"].get<double>()) + " / " +
                    Format("%.2f", p["repetition"].get<double>());
            outro = best.contains("outroStart")
                        ? Format("%.1f s", (best["outroEnd"].get<double>() -
                                            best["outroStart"].get<double>()) /
                                               rate)
                        : std::string("none");
            const std::string rendered = (work / "fit.wav").string();
            const Run fitted = RunMeasured(
                {tool, "fit", track, "-d", Format("%.0f", kFitSeconds), "-o", rendered, "--quiet"},
                (work / "fit.log").string());
            // At 44100 Hz this is 300 * 44100 = 13,230,000 frames.
            const auto expected = static_cast<std::int64_t>(kFitSeconds * rate);
            // The exit code is tested first, so a fit.wav left by an earlier track cannot pass for
            // the result of a failed run.
            fit = fitted.exitCode == 0 && WavFrames(rendered) == expected
                      ? "exact, " + Format("%.1f s CPU", fitted.cpuSeconds)
                      : "**not exact** (exit " + std::to_string(fitted.exitCode) + ")";
        }
        std::printf("| %s | %.1f s | %.1f BPM | %s | %s | %s | %s | %s | %.2f s | %.2f s | %s |\n",
                    name.c_str(), seconds, report["tempo"].get<double>(),
                    report["end"].get<std::string>().c_str(), loop.c_str(), score.c_str(),
                    parts.c_str(), outro.c_str(), found.cpuSeconds, perGoal, fit.c_str());
        // Shows each row as soon as it is done and leaves no buffered text for the next fork to
        // copy.
        std::fflush(stdout);
    }
    std::printf(
        "\nGoal: find-loops of a 3-minute track under 2 s of CPU on one core: worst %.2f s "
        "per 3 minutes of the tracks of a minute or more, decoding included — %s.\n",
        worstPerGoal, worstPerGoal < 2.0 ? "met" : "**not met**");
    return 0;
}
