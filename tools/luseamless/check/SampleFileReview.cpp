/*
 * Judges the sample files of a loaded playlist in two passes. Each file is first scanned, has its
 * frame counts checked and, if the decoder library could be loaded, is decoded; after that the
 * formats are compared with the intro's. A map by sample id carries the scan and decoding results
 * from the first pass to the second, and a file that cannot be opened never enters it. Findings
 * join the caller's list as they arise, so those about the stream format come last.
 */
#include "SampleFileReview.h"

#include <map>

#include "DecoderLibrary.h"
#include "Paths.h"
#include "Platform.h"
#include "SampleFileScan.h"
#include "StartUpSamples.h"

namespace {

// Per channel: what playback drops from every file, what the first three frames count for
// whatever the third one's count says, and a frame's output.
constexpr std::int64_t kStartUpSamples = startup::kUndeliveredSamples;
constexpr std::int64_t kFirstThreeFrames = kStartUpSamples + startup::kFirstBlockSamples;
constexpr std::int32_t kFrameSamples = kAdtsFrameSamples;
constexpr unsigned kTimingRate = 44100;

// Format(2, 44100) gives "44100 Hz stereo", and Format(6, 48000) gives "48000 Hz 6 channels".
std::string Format(unsigned channels, unsigned rate) {
    const std::string layout = channels == 1   ? "mono"
                               : channels == 2 ? "stereo"
                                               : std::to_string(channels) + " channels";
    return std::to_string(rate) + " Hz " + layout;
}

// The first three checks each end the review of the file, since the later ones would only repeat
// the same trouble in other words. From there on the findings are independent, and one file can
// collect several.
void ReviewFrames(const std::string& where, const SampleFileScan& scan, Findings& findings) {
    const std::vector<std::int32_t>& counts = scan.sampleCounts;
    if (scan.beginsWithId3v2) {
        findings.Error(where,
                       "begins with an ID3v2 tag, which the filter does not skip: it finds "
                       "no frame");
        return;
    }
    if (counts.empty()) {
        findings.Error(where, "holds no ADTS frame the filter can read");
        return;
    }
    // Summed in 64 bits, so that a long file's 32-bit counts cannot overflow the total.
    std::int64_t total = 0;
    for (std::int32_t c : counts) {
        total += c;
    }
    if (total < kStartUpSamples) {
        findings.Error(where, "is shorter than the filter's start-up: its frames carry " +
                                  std::to_string(total) + " samples per channel, fewer than the " +
                                  std::to_string(kStartUpSamples) +
                                  " playback drops, so it counts 0 s");
        return;
    }
    std::int64_t firstThree = 0;
    // The bound on the size matters for files of one or two frames: their sum covers what is
    // there, and the missing frames count as nothing.
    for (std::size_t i = 0; i < counts.size() && i < 3; ++i) {
        firstThree += counts[i];
    }
    if (firstThree != kFirstThreeFrames) {
        // Positive when the frames claim less than playback delivers. With 1024 samples expected
        // of each, counts of 1024, 1024 and 960 fall 64 short, so the file is said to play 64
        // samples longer than it is timed.
        const std::int64_t longer = kFirstThreeFrames - firstThree;
        findings.Error(where, "its first three frames carry " + std::to_string(firstThree) +
                                  " samples per channel instead of 1024 each: it plays " +
                                  std::to_string(longer > 0 ? longer : -longer) +
                                  (longer > 0 ? " samples longer" : " samples shorter") +
                                  " than the filter times it");
    }
    int oversized = 0;
    // Starts at the fourth frame because the first three have been judged by their sum above.
    for (std::size_t i = 3; i < counts.size(); ++i) {
        // The increment runs only for a frame that is too large, so each one is counted but only
        // the first is reported by number. If frames 5, 9 and 12 are too large, the error here
        // names frame 5 and the one after the loop speaks of 2 more.
        if (counts[i] > kFrameSamples && oversized++ == 0) {
            findings.Error(where, "frame " + std::to_string(i + 1) + " carries " +
                                      std::to_string(counts[i]) +
                                      " samples, more than the 1024 a frame decodes to: playback "
                                      "fails there");
        }
    }
    if (oversized > 1) {
        findings.Error(where,
                       std::to_string(oversized - 1) + " more frames carry more than 1024 samples");
    }
    // A tag the scan recognized after the last frame is no cause for a warning; other leftover
    // bytes are. A file of 5000 bytes whose frames take 4800 is reported with 200 bytes left over.
    if (scan.fileSize > scan.frameBytes && !scan.endsWithTag) {
        findings.Warning(where, "the " + std::to_string(scan.fileSize - scan.frameBytes) +
                                    " bytes after frame " + std::to_string(counts.size()) +
                                    " are no ADTS frame the filter can take: it ends the file "
                                    "there");
    }
    if (scan.everyFrameUnstamped) {
        findings.Warning(where,
                         "its frames carry no sample counts (0x7FF), so it plays whole "
                         "frames, the encoder's padding included: make it with "
                         "'luseamless make-sample' to join without a gap");
    }
}

struct ReviewedFile {
    std::string where;
    SampleFileScan scan;
    SampleFileDecoding decoding;
};

// Takes the intro's first header as the measure for the other files. It needs the complete map,
// because the intro can stand anywhere in the table.
void ReviewStreamFormat(const ScalableAudioDocument& loaded,
                        const std::map<SampleId, ReviewedFile>& files, Findings& findings) {
    auto intro = files.find(loaded.IntroSampleId);
    // An intro that could not be opened is not in the map, and one without a header gives no
    // format to compare with. Both have had their own findings by now, or give nothing to measure
    // the rest by.
    if (intro == files.end() || !intro->second.scan.hasHeader) {
        return;
    }
    const ReviewedFile& first = intro->second;
    const unsigned channels = first.scan.headerChannels;
    const unsigned rate = first.scan.headerSampleRate;
    if (channels == 0 || channels == 7 || rate == 0) {
        findings.Error(first.where,
                       "the intro's first header declares " +
                           (channels == 0   ? std::string("no channel count")
                            : channels == 7 ? std::string("channel configuration 7, which the "
                                                          "filter takes as 7 channels")
                                            : std::string("no sample rate the filter knows")) +
                           ": the stream takes its format from it, and playback fails");
        return;
    }
    // Only a warning, and the comparison below still runs: files that agree on another rate are
    // not errors.
    if (rate != kTimingRate) {
        findings.Warning(first.where,
                         "the stream is " + std::to_string(rate) +
                             " Hz, but the filter times every file at 44100 Hz: lengths and "
                             "positions are off, and a piece may end by repeating its outro");
    }
    // The intro passes through here too. Its header matches itself, so only what it decodes to can
    // differ.
    for (const auto& [id, file] : files) {
        // A file gets at most one finding here, and the header comes first: what it decodes to is
        // looked at only when the header agrees or is absent. Zero decoded channels means no block
        // with samples came, so there is nothing to compare.
        if (file.scan.hasHeader &&
            (file.scan.headerChannels != channels || file.scan.headerSampleRate != rate)) {
            findings.Error(file.where,
                           "is " + Format(file.scan.headerChannels, file.scan.headerSampleRate) +
                               ", but the stream takes " + Format(channels, rate) +
                               " from the intro " + first.where +
                               ": playback fails when it reaches this file");
        } else if (file.decoding.channels != 0 &&
                   (file.decoding.channels != channels || file.decoding.sampleRate != rate)) {
            findings.Error(file.where,
                           "decodes to " +
                               Format(file.decoding.channels, file.decoding.sampleRate) +
                               ", but the stream is " + Format(channels, rate) +
                               ": playback fails when it reaches this file");
        }
    }
}

}  // namespace

void ReviewSampleFiles(const ScalableAudioDocument& loaded, Findings& findings) {
    DecoderLibrary decoder;
    // A missing library costs only the decoding checks; the scan and the header comparison go on
    // without it.
    const bool decoding = decoder.LoadDecoderLibrary() == DecoderBinding::Bound;
    if (!decoding) {
        findings.Warning(DisplayPath(DecoderLibraryPath(platform::ModuleFolder())),
                         "the decoder library cannot be loaded, so the files were not decoded");
    }
    std::map<SampleId, ReviewedFile> files;
    for (const auto& [id, name] : loaded.SampleTable) {
        const std::wstring path = loaded.GetSampleFolder() + platform::AnsiToWide(name);
        ReviewedFile file{SamplePath(loaded.GetSampleFolder(), name), ScanSampleFile(path), {}};
        if (!file.scan.opened) {
            findings.Error(file.where, "sample " + std::to_string(id) +
                                           ": the file cannot be opened; it counts 0 s, and "
                                           "playback fails where it is reached");
            // Leaving the file out of the map keeps its empty scan away from the format
            // comparison.
            continue;
        }
        ReviewFrames(file.where, file.scan, findings);
        // Without a header at the start the decoding fields keep their defaults, which the format
        // comparison reads as nothing decoded.
        if (decoding && file.scan.hasHeader) {
            file.decoding = DecodeSampleFile(decoder, path);
            if (!file.decoding.opened) {
                findings.Error(file.where,
                               "the decoder cannot open it: playback fails where it "
                               "is reached");
            } else if (file.decoding.failingFrame >= 0) {
                // The index counts from 0 and the message from 1, so index 0 is reported as frame
                // 1.
                findings.Error(file.where, "the decoder fails on frame " +
                                               std::to_string(file.decoding.failingFrame + 1) +
                                               ": playback stops with an error there");
            }
        }
        files.emplace(id, std::move(file));
    }
    ReviewStreamFormat(loaded, files, findings);
    decoder.FreeDecoderLibrary();
}
