#pragma once
// Sample files and playlist documents for the benchmarks. The files are encoded from
// synthetic tones by the sample encoder and kept in a cache folder of the build tree, so that
// only the first run pays for the encoder.

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

constexpr unsigned kSampleRate = 44100;
constexpr unsigned kChannels = 2;

// The cache folder, made when missing; ends with a separator.
std::string CacheFolder();

// A stereo file that delivers samplesPerChannel of a tone chosen by voice, encoded on first
// use. Returns its path; throws std::runtime_error when it cannot be made.
std::string ToneFile(const std::string& name, std::int64_t samplesPerChannel, int voice);

// A copy of source under name in the cache folder, made on first use; returns its path.
std::string CopiedFile(const std::string& source, const std::string& name);

struct DocumentSample {
    std::int32_t id;
    std::string fileName;  // in the cache folder
};

struct DocumentOutline {
    std::vector<DocumentSample> samples;
    std::int32_t intro = 0;
    std::int32_t outro = 0;
    std::vector<std::string> sequences;  // sequence text, e.g. "3,4,"
    double defaultDuration = 0;          // seconds
    double defaultFadingDuration = 0;    // seconds
};

// Writes the playlist document under name in the cache folder; returns its path.
std::string WriteDocument(const std::string& name, const DocumentOutline& outline);

// Size in bytes of the file at path; throws when it cannot be read.
std::int64_t FileSize(const std::string& path);

std::wstring Widen(const std::string& path);

}  // namespace bench
