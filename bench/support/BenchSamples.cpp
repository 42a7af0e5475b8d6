/*
 * Prepares the benchmarks' input in one cache folder: encoded tones, copies of existing files and
 * XML playlists. Tones and copies are looked up by name first and made only when that name is
 * missing, written as ".partial" and then renamed. A hit is returned without comparing its
 * content, so a name must stand for one voice and length, or one source. Playlists are rewritten
 * on every call.
 */
#include "BenchSamples.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "SampleEncoder.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

// A chord of three partials per channel under a slow swell, different for every voice, so
// that the encoder and decoder see music-like spectra rather than silence.
std::vector<float> ToneSamples(int voice, std::int64_t samplesPerChannel) {
    const double twoPi = 2.0 * std::acos(-1.0);
    // Voices are semitones above 110 Hz: voice 0 gives 110 Hz, voice 12 gives 220 Hz.
    const double root = 110.0 * std::pow(2.0, voice / 12.0);
    // Voice 0 gets 110, 165 and 275 Hz on the left, 110.22, 220 and 330 Hz on the right, so the
    // two channels never carry the same signal.
    const double partials[kChannels][3] = {{root, root * 1.5, root * 2.0 * 1.25},
                                           {root * 1.002, root * 2.0, root * 3.0}};
    std::vector<float> samples;
    samples.reserve(static_cast<std::size_t>(samplesPerChannel) * kChannels);
    for (std::int64_t i = 0; i < samplesPerChannel; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Moves between 0.2 and 1.0, one cycle every four seconds.
        const double swell = 0.6 + 0.4 * std::sin(twoPi * 0.25 * t);
        for (const auto& channel : partials) {
            double v = 0.0;
            for (int p = 0; p < 3; ++p) {
                v += std::sin(twoPi * channel[p] * t) / (p + 1);
            }
            // The partials weigh 1, 1/2 and 1/3, so v stays within 1.84 and the result within
            // about 0.65, below full scale. Pushing once per channel interleaves the values, left
            // first.
            samples.push_back(static_cast<float>(0.35 * swell * v));
        }
    }
    return samples;
}

// Writes through a temporary name, so an interrupted run leaves no half file in the cache.
void Publish(const std::string& temporary, const std::string& path) {
    std::error_code error;
    // Both names lie in the same folder, and rename replaces a file already at path.
    fs::rename(temporary, path, error);
    if (error) {
        throw std::runtime_error("cannot move " + temporary + " to " + path);
    }
}

}  // namespace

std::string CacheFolder() {
    const fs::path folder = LUSEAMLESS_BENCH_CACHE;
    std::error_code error;
    // An existing folder is no error here, so every call may run this.
    fs::create_directories(folder, error);
    if (error) {
        throw std::runtime_error("cannot make " + folder.string());
    }
    return folder.string() + "/";
}

std::string ToneFile(const std::string& name, std::int64_t samplesPerChannel, int voice) {
    const std::string path = CacheFolder() + name;
    if (fs::exists(path)) {
        return path;
    }
    SampleEncodeRequest request;
    request.content = ToneSamples(voice, samplesPerChannel);
    request.channels = kChannels;
    request.sampleRate = kSampleRate;
    std::string error;
    if (!EncodeSampleFile(request, path + ".partial", error)) {
        throw std::runtime_error(name + ": " + error);
    }
    Publish(path + ".partial", path);
    return path;
}

std::string CopiedFile(const std::string& source, const std::string& name) {
    const std::string path = CacheFolder() + name;
    if (fs::exists(path)) {
        return path;
    }
    std::error_code error;
    // An interrupted run can leave a .partial behind; without overwrite_existing the copy would
    // then fail.
    fs::copy_file(source, path + ".partial", fs::copy_options::overwrite_existing, error);
    if (error) {
        throw std::runtime_error("cannot copy " + source);
    }
    Publish(path + ".partial", path);
    return path;
}

std::string WriteDocument(const std::string& name, const DocumentOutline& outline) {
    std::ostringstream xml;
    // Names and sequences go in unescaped, so they must already be valid XML text.
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuorScalableAudio>\n  <MetaInfo>\n"
        << "    <DefaultDuration>" << outline.defaultDuration << "</DefaultDuration>\n"
        << "    <DefaultFadingDuration>" << outline.defaultFadingDuration
        << "</DefaultFadingDuration>\n  </MetaInfo>\n  <SampleCollection dir=\".\">\n"
        << "    <Intro>" << outline.intro << "</Intro>\n    <Outro>" << outline.outro
        << "</Outro>\n";
    for (const DocumentSample& sample : outline.samples) {
        xml << "    <Sample id=\"" << sample.id << "\">" << sample.fileName << "</Sample>\n";
    }
    xml << "  </SampleCollection>\n  <SequenceCollection>\n";
    for (const std::string& sequence : outline.sequences) {
        xml << "    <Sequence>" << sequence << "</Sequence>\n";
    }
    xml << "  </SequenceCollection>\n</QuorScalableAudio>\n";

    const std::string path = CacheFolder() + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << xml.str();
    // A failed open also leaves the stream in a failed state, so this one test covers opening,
    // writing and flushing.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
    return path;
}

std::int64_t FileSize(const std::string& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error) {
        throw std::runtime_error("cannot read " + path);
    }
    return static_cast<std::int64_t>(size);
}

std::wstring Widen(const std::string& path) {
    return fs::path(path).wstring();
}

}  // namespace bench
