/*
 * Runs the split command: RunSplit checks the options, reads the track and settles the segment
 * requests, from the options or from a detected loop. WriteSplit then plans the cuts, encodes the
 * segments on several threads, writes the playlist and reviews it from disk. Cheap checks come
 * before slow work, so a bad option is reported before the track is read or the folder is made.
 * Failures travel as exceptions; worker threads store theirs as text for the calling thread to
 * throw.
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
#include "AutoSegments.h"
#include "Bitrate.h"
#include "Commands.h"
#include "EncoderInput.h"
#include "PlaylistReview.h"
#include "SampleEncoder.h"
#include "SampleSummary.h"
#include "SegmentNames.h"
#include "SplitPlan.h"
#include "SplitPlaylist.h"
#include "SplitWriting.h"
#include "ToolErrors.h"
#include "TrackCut.h"
#include "TrackLoops.h"

namespace {

namespace fs = std::filesystem;

constexpr double kDefaultFade = 4.0;

// Called twice: with a null plan before the track is read, for the form of the name alone, and
// again with the plan, when a name equal to a segment's file would make the playlist overwrite
// that sample.
void CheckPlaylistName(const std::string& name, const SplitPlan* plan) {
    const bool plain = !name.empty() && name != "." && name != ".." &&
                       name.find_first_of("/\\") == std::string::npos;
    if (!plain) {
        throw UsageError("--playlist: \"" + name + "\" is not a plain file name in the folder");
    }
    if (plan != nullptr) {
        for (const Segment& s : plan->segments) {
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
    // The finite test matters because NaN compares false with 0 and would pass the second test
    // alone. Zero is accepted.
    if (!std::isfinite(*value) || *value < 0.0) {
        throw UsageError(std::string(option) + ": " + std::to_string(*value) +
                         " is not a length in seconds");
    }
    return *value;
}

// The summary line of a segment's file, written from the track.
std::string EncodeSegment(const AudioContent& audio, const Segment& s, const fs::path& folder,
                          int bitrate) {
    const std::string path = (folder / s.file).string();
    std::string error;
    if (!EncodeSampleFile(CutRequest(audio, s.begin, s.end, bitrate), path, error)) {
        throw CommandFailure(s.file + ": " + error);
    }
    return SummarizeSampleFile(path, audio.Between(s.begin, s.end)) + ", from " +
           std::to_string(s.begin) + "f to " + std::to_string(s.end) + "f of the track, id " +
           std::to_string(s.id);
}

// Every segment's summary line, as many segments at once as there are cores; a CommandFailure
// names the first that fails.
std::vector<std::string> EncodeSegments(const AudioContent& audio, const SplitPlan& plan,
                                        const fs::path& folder, int bitrate) {
    std::vector<std::string> summaries(plan.segments.size());
    std::atomic<std::size_t> next{0};
    std::mutex lock;
    std::string failure;
    auto work = [&] {
        // The atomic counter hands each index to one worker, so no two encode the same segment or
        // write the same summaries slot; only the failure text needs the lock.
        for (std::size_t i = next++; i < plan.segments.size(); i = next++) {
            try {
                summaries[i] = EncodeSegment(audio, plan.segments[i], folder, bitrate);
            } catch (const std::exception& e) {
                // An exception leaving a thread's function would end the process, so it is kept as
                // text. The first to arrive wins, which need not be the earliest segment, and the
                // other segments are still encoded.
                std::lock_guard<std::mutex> hold(lock);
                if (failure.empty()) {
                    failure = e.what();
                }
            }
        }
    };
    // hardware_concurrency may return 0 when the count is unknown, hence the minimum of 1. Three
    // segments on eight cores give three workers: two new threads and the calling one.
    const std::size_t workers = std::min<std::size_t>(
        plan.segments.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < workers; ++i) {
        threads.emplace_back(work);
    }
    work();
    // Both failure and summaries are read without the lock below, which is sound only once every
    // thread has been joined.
    for (std::thread& t : threads) {
        t.join();
    }
    if (!failure.empty()) {
        throw CommandFailure(failure);
    }
    return summaries;
}

}  // namespace

int WriteSplit(const AudioContent& audio, const std::vector<SegmentRequest>& requests,
               const SplitOptions& options, std::FILE* log) {
    auto say = [log](const std::string& line) {
        if (log != nullptr) {
            std::fprintf(log, "%s\n", line.c_str());
        }
    };
    const int bitrate = BitrateOption(options.bitrate);
    const SplitPlan plan = PlanSplit(requests, options.sequences, audio.sampleRate, audio.Frames());
    CheckPlaylistName(options.playlist, &plan);
    const double length = static_cast<double>(audio.Frames()) / audio.sampleRate;
    // Without --duration the piece gets the length of the whole track as its default.
    const PlaylistFacts facts{audio.title, SecondsSetting("--duration", options.duration, length),
                              SecondsSetting("--fade", options.fade, kDefaultFade)};

    const fs::path folder = options.folder;
    std::error_code made;
    fs::create_directories(folder, made);
    if (made) {
        throw CommandFailure("cannot make the folder " + options.folder + ": " + made.message());
    }
    say("cutting " + options.source + " into " + std::to_string(plan.segments.size()) +
        " sample files in " + options.folder);
    // Encoding can take a while, so the line above is pushed out before it starts.
    if (log != nullptr) {
        std::fflush(log);
    }
    const std::vector<std::string> summaries = EncodeSegments(audio, plan, folder, bitrate);

    const std::string playlist = (folder / options.playlist).string();
    // The playlist is written after the samples, so a failed encoding leaves no new playlist
    // naming missing files. Binary mode keeps line ends as they are in the text.
    std::ofstream out(playlist, std::ios::binary | std::ios::trunc);
    out << SplitPlaylistText(plan, facts);
    // Flushing before the test brings out errors, such as a full disk, that buffered output would
    // still hide.
    if (!out.flush()) {
        throw CommandFailure("cannot write " + playlist);
    }
    out.close();

    const Findings findings = ReviewPlaylist(playlist);
    for (const Finding& finding : findings.All()) {
        say(FormatFinding(finding));
    }
    for (const std::string& line : summaries) {
        say(line);
    }
    const std::string summary = FindingsSummary(playlist, findings);
    // Errors found by the review fail the command, but the samples and the playlist stay in the
    // folder for inspection.
    if (findings.ErrorCount() > 0) {
        if (log != nullptr) {
            std::fflush(log);
        }
        throw CommandFailure(summary);
    }
    say(summary);
    return 0;
}

int RunSplit(const SplitOptions& options) {
    // The result is dropped: the call is made for its check, and WriteSplit converts the value
    // again.
    BitrateOption(options.bitrate);
    CheckPlaylistName(options.playlist, nullptr);
    // Empty with --auto at this point, since the loop search below supplies the segments.
    std::vector<SegmentRequest> requests = RequestedSegments(options);
    const AudioContent audio = ReadAudio(options.source);
    std::string error;
    if (!authoring::CheckFormat(audio.channels, audio.sampleRate, error)) {
        throw CommandFailure(options.source + ": " + error);
    }
    if (options.autoLoop) {
        const TrackLoops loops = StudyTrack(audio, options.source, LoopRange{}, 5, true);
        const loops::LoopCandidate& chosen = ChosenLoop(loops, options.source);
        std::printf("%s\n", ChosenLoopLine(loops, chosen).c_str());
        requests = AutoSegments(chosen);
    }
    return WriteSplit(audio, requests, options, stdout);
}
