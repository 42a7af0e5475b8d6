/*
 * Plays a finished sample file back through the engine and puts its length, bit rate and SNR into
 * one line.
 */
#include "SampleSummary.h"

#include <cstdio>
#include <filesystem>

#include "SampleDecoding.h"

std::string SummarizeSampleFile(const std::string& path, const std::vector<float>& content) {
    const DecodedSample decoded = DecodeSampleWithEngine(path);
    const auto frames = static_cast<long long>(decoded.samples.size() / decoded.channels);
    const double seconds = static_cast<double>(frames) / decoded.sampleRate;
    std::error_code ignored;
    // The size of the whole file counts, container overhead included: 24000 bytes over 1 s print
    // as 192 kbit/s.
    const double bytes = static_cast<double>(std::filesystem::file_size(path, ignored));
    char text[160];
    std::snprintf(text, sizeof(text), ": %lld frames, %.3f s, %.0f kbit/s, SNR %.1f dB", frames,
                  seconds, bytes * 8 / seconds / 1000, SnrDb(decoded.samples, content));
    // The path is joined outside the fixed buffer, so a long one is not cut.
    return path + text;
}
