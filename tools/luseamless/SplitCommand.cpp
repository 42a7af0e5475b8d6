/*
 * Cuts one audio track into sample files and writes a playlist that plays them. The options are
 * checked before the audio is read, and the cuts are planned once its rate and length are known.
 * The segments are then encoded in parallel from the shared audio and plan, and the playlist is
 * written beside them. At the end the written playlist is reviewed from disk, so the sample files
 * have to be in place by then; an error found there fails the command but leaves the files where
 * they are.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "AudioInput.h"
#include "Bitrate.h"
#include "Commands.h"
#include "EncoderInput.h"
#include "PlaylistReview.h"
#include "SampleEncoder.h"
#include "SampleSummary.h"
#include "SegmentNames.h"
#include "SplitPlan.h"
#include "SplitPlaylist.h"
#include "ToolErrors.h"
#include "TrackCut.h"

namespace {

namespace fs = std::filesystem;

constexpr double kDefaultFade = 4.0;

// Called twice by RunSplit: with no plan before the audio is read, so a bad name fails early, and
// with the plan once the segment files are named.
void CheckPlaylistName(const std::string& name, const SplitPlan* plan) {
    // Both kinds of slash are refused, so "sub/list.xml" and "sub\list.xml" fail alike and the
    // playlist stays in the output folder.
    const bool plain = !name.empty() && name != "." && name != ".." &&
                       name.find_first_of("/\\") == std::string::npos;
    if (!plain) {
        throw UsageError("--playlist: \"" + name + "\" is not a plain file name in the folder");
    }
    if (plan != nullptr) {
        for (const Segment& s : plan->segments) {
            // Playlist and segments share one folder, so an equal name would let the playlist
            // overwrite a sample file.
            if (authoring::SameFileName(s.file, name)) {
                throw UsageError("--playlist: " + name + " is the file of a segment");
            }
        }
    }
}

double SecondsSetting(const char* option, std::optional<double> value, double fallback) {
    if (!value) {
        return fallback;
    }
    // Zero is accepted; NaN needs the isfinite test because it would pass the comparison with 0.
    if (!std::isfinite(*value) || *value < 0.0) {
        throw UsageError(std::string(option) + ": " + std::to_string(*value) +
                         " is not a length in seconds");
    }
    return *value;
}

// Every segment, as many at once as there are cores; a CommandFailure names the first that fails.
void EncodeSegments(const AudioContent& audio, const SplitPlan& plan, const fs::path& folder,
                    int bitrate) {
    std::atomic<std::size_t> next{0};
    std::mutex lock;
    std::string failure;
    auto work = [&] {
        // The atomic increment hands each index to one worker. Workers stop when they draw an
        // index past the end, so the counter finishes above the number of segments.
        for (std::size_t i = next++; i < plan.segments.size(); i = next++) {
            const Segment& s = plan.segments[i];
            std::string error;
            if (!EncodeSampleFile(CutRequest(audio, s.begin, s.end, bitrate),
                                  (folder / s.file).string(), error)) {
                std::lock_guard<std::mutex> hold(lock);
                // Keeps the failure that takes the lock first, which need not be the earliest
                // segment in the plan. The remaining segments are still encoded after a failure.
                if (failure.empty()) {
                    failure = s.file + ": " + error;
                }
            }
        }
    };
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1. Three
    // segments on eight cores use three workers.
    const std::size_t workers = std::min<std::size_t>(
        plan.segments.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread is a worker too: four workers mean three new threads.
    for (std::size_t i = 1; i < workers; ++i) {
        threads.emplace_back(work);
    }
    work();
    for (std::thread& t : threads) {
        // The threads use locals of this function by reference, so they must end before it
        // returns; after the joins failure can be read without the lock.
        t.join();
    }
    if (!failure.empty()) {
        throw CommandFailure(failure);
    }
}

}  // namespace

int RunSplit(const SplitOptions& options) {
    const int bitrate = BitrateOption(options.bitrate);
    CheckPlaylistName(options.playlist, nullptr);
    const std::vector<SegmentRequest> requests = RequestedSegments(options);
    const AudioContent audio = ReadAudio(options.source);
    std::string error;
    if (!authoring::CheckSampleRate(audio.sampleRate, error)) {
        throw CommandFailure(options.source + ": " + error);
    }
    const SplitPlan plan = PlanSplit(requests, options.sequences, audio.sampleRate, audio.Frames());
    CheckPlaylistName(options.playlist, &plan);
    // The length in seconds is the default for --duration: 441000 frames at 44100 per second give
    // 10.
    const double length = static_cast<double>(audio.Frames()) / audio.sampleRate;
    const PlaylistFacts facts{audio.title, SecondsSetting("--duration", options.duration, length),
                              SecondsSetting("--fade", options.fade, kDefaultFade)};

    const fs::path folder = options.folder;
    std::error_code made;
    fs::create_directories(folder, made);
    // A folder that already exists is not an error, so the error code is tested and not the return
    // value, which would be false in that case.
    if (made) {
        throw CommandFailure("cannot make the folder " + options.folder + ": " + made.message());
    }
    std::printf("cutting %s into %zu sample files in %s\n", options.source.c_str(),
                plan.segments.size(), options.folder.c_str());
    // Encoding can take long, and buffered output would hold this line back until later.
    std::fflush(stdout);
    EncodeSegments(audio, plan, folder, bitrate);

    const std::string playlist = (folder / options.playlist).string();
    // Binary mode keeps the line ends as they are in the text, and trunc replaces an earlier
    // playlist of the same name.
    std::ofstream out(playlist, std::ios::binary | std::ios::trunc);
    out << SplitPlaylistText(plan, facts);
    // One test covers the opening, the writing and the flush, because a stream that has failed
    // stays failed.
    if (!out.flush()) {
        throw CommandFailure("cannot write " + playlist);
    }
    // Closed before the review below opens the same file.
    out.close();

    const Findings findings = ReviewPlaylist(playlist);
    for (const Finding& finding : findings.All()) {
        std::printf("%s\n", FormatFinding(finding).c_str());
    }
    for (const Segment& s : plan.segments) {
        std::printf(
            "%s, from %lldf to %lldf of the track, id %d\n",
            SummarizeSampleFile((folder / s.file).string(), audio.Between(s.begin, s.end)).c_str(),
            static_cast<long long>(s.begin), static_cast<long long>(s.end), s.id);
    }
    const std::string summary = FindingsSummary(playlist, findings);
    // The findings and the segment list are already printed here, so the user sees the details as
    // well as the failing summary.
    if (findings.ErrorCount() > 0) {
        std::fflush(stdout);
        throw CommandFailure(summary);
    }
    std::printf("%s\n", summary.c_str());
    return 0;
}
