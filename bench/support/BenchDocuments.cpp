/*
 * Builds the playlists and the audio files they name, then maps an engine's arrangement back to
 * those files. The document functions share a pattern: write the tone files, fill an outline whose
 * ids match them, and write the XML, returning what WriteDocument gives. Sample files are named
 * relative to the cache folder, which ArrangedFiles and ManyFilesBytes put in front again.
 * ManyFilesBytes measures files on disk, so ManyFilesDocument must have run for at least the same
 * count.
 */
#include "BenchDocuments.h"

#include <stdexcept>

#include "BenchSamples.h"

namespace bench {

namespace {

// Samples per channel; a fraction of a sample is cut off.
std::int64_t Samples(double seconds) {
    return static_cast<std::int64_t>(seconds * kSampleRate);
}

// Distinct encodings behind the many-files documents; the rest are copies of them.
constexpr int kDistinctManyFiles = 10;

std::string ManyFileName(int index) {
    return "many-" + std::to_string(index) + ".aac";
}

}  // namespace

std::string PipelineDocument() {
    DocumentOutline outline;
    const struct {
        SampleId id;
        const char* name;
        double seconds;
        int voice;
    } samples[] = {{1, "pipeline-intro.aac", 3.3, 0},
                   {2, "pipeline-outro.aac", 5.2, 7},
                   {3, "pipeline-loop-a.aac", 4.1, 3},
                   {4, "pipeline-loop-b.aac", 3.9, 5},
                   {5, "pipeline-loop-c.aac", 6.05, 10}};
    for (const auto& s : samples) {
        ToneFile(s.name, Samples(s.seconds), s.voice);
        outline.samples.push_back({s.id, s.name});
    }
    outline.intro = 1;
    outline.outro = 2;
    // The sequences last 8.0 s (4.1 + 3.9) and 10.15 s (6.05 + 4.1), and share loop 3. Intro and
    // outro take 8.5 s of the 600.
    outline.sequences = {"3,4,", "5,3,"};
    outline.defaultDuration = 600;
    outline.defaultFadingDuration = 10;
    return WriteDocument("pipeline.xml", outline);
}

std::string LongSampleFile() {
    return ToneFile("long-60s.aac", Samples(60.0), 2);
}

std::string SeekDocument(int entries) {
    ToneFile("short-0.5s.aac", Samples(0.5), 9);
    LongSampleFile();
    DocumentOutline outline;
    outline.samples = {{1, "short-0.5s.aac"}, {kLongSample, "long-60s.aac"}};
    outline.intro = 1;
    outline.outro = 1;
    std::string sequence;
    // Starts at 1 because the intro is already one of the short entries: entries = 3 gives
    // "1,1,2,", and entries = 1 gives just "2,".
    for (int i = 1; i < entries; ++i) {
        sequence += "1,";
    }
    outline.sequences = {sequence + std::to_string(kLongSample) + ","};
    outline.defaultDuration = 60;
    return WriteDocument("seek-" + std::to_string(entries) + ".xml", outline);
}

std::string ManyFilesDocument(int count) {
    DocumentOutline outline;
    for (int i = 0; i < count; ++i) {
        const int distinct = i % kDistinctManyFiles;
        // Each distinct file is 977 samples longer than the one before, so they differ in length
        // as well as voice. Index 23 maps to 3: many-23.aac is a copy of many-3.aac.
        const std::string original =
            ToneFile(ManyFileName(distinct), Samples(4.0) + 977 * distinct, distinct);
        if (i >= kDistinctManyFiles) {
            CopiedFile(original, ManyFileName(i));
        }
        outline.samples.push_back({i + 1, ManyFileName(i)});
    }
    outline.intro = 1;
    outline.outro = count;
    std::string sequence;
    // Ids are one above the file index. The first and last are intro and outro, so the sequence
    // holds those between: count = 5 gives "2,3,4,".
    for (int i = 2; i < count; ++i) {
        sequence += std::to_string(i) + ",";
    }
    outline.sequences = {sequence};
    outline.defaultDuration = 60;
    return WriteDocument("many-" + std::to_string(count) + ".xml", outline);
}

std::int64_t ManyFilesBytes(int count) {
    std::int64_t bytes = 0;
    for (int i = 0; i < count; ++i) {
        bytes += FileSize(CacheFolder() + ManyFileName(i));
    }
    return bytes;
}

// Gives one path per arranged entry, so a repeated sample appears repeatedly. An id missing from
// the sample table throws.
std::vector<std::string> ArrangedFiles(const CLuSeamlessEngine& engine) {
    std::vector<std::string> files;
    const ScalableAudioDocument& document = engine.Document();
    for (const ArrangedEntry& arranged : engine.Arranged().entries) {
        auto entry = document.SampleTable.find(arranged.sampleId);
        if (entry == document.SampleTable.end()) {
            throw std::runtime_error("the arrangement names an unknown sample");
        }
        files.push_back(CacheFolder() + entry->second);
    }
    return files;
}

}  // namespace bench
