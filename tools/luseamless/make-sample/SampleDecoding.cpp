/*
 * Decodes a sample file through the playback engine and measures how close the result is to its
 * source. DecodeSampleWithEngine writes a small playlist into a scratch folder, with the file as
 * both intro and outro, loads it and collects blocks until one playing of the file is complete.
 * SnrDb then compares two interleaved signals value by value.
 */
#include "SampleDecoding.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "DocumentNames.h"
#include "LuSeamlessEngine.h"
#include "PlaylistLoading.h"
#include "ScratchFolder.h"
#include "ToolErrors.h"
#include "XmlMarkup.h"

namespace {

namespace fs = std::filesystem;

// The file as intro and outro, reached through a link so that its path needs no escaping.
std::string WriteOneSamplePlaylist(const authoring::ScratchFolder& scratch,
                                   const std::string& path) {
    std::error_code error;
    fs::create_symlink(fs::absolute(path, error), scratch.File("sample.aac"), error);
    if (error) {
        throw CommandFailure("cannot play " + path + ": " + error.message());
    }
    const std::string playlist = scratch.File("sample.xml");
    std::ofstream out(playlist, std::ios::binary);
    // Id 1 serves as intro, outro and the only sample, and the fading duration is 0 so that no
    // fade is asked for.
    out << XmlElement(
        kRootElement,
        XmlElement(kMetaInfoElement, XmlElement(kDefaultFadingDurationEntry, "0")) +
            XmlElement(
                kSampleCollectionElement,
                XmlElement(kIntroElement, "1") + XmlElement(kOutroElement, "1") +
                    XmlElement(kSampleElement, "sample.aac", XmlAttribute(kIdAttribute, "1")),
                XmlAttribute(kDirAttribute, ".")));
    // Also catches a failed open or write, since the stream keeps its error state until it is
    // tested here.
    if (!out.flush()) {
        throw CommandFailure("cannot play " + path + ": cannot write a temporary playlist");
    }
    return playlist;
}

}  // namespace

DecodedSample DecodeSampleWithEngine(const std::string& path) {
    // Declared before the engine, so it is destroyed after it and outlives all playback from its
    // files.
    authoring::ScratchFolder scratch;
    if (!scratch.Made()) {
        throw CommandFailure("cannot play " + path + ": cannot make a temporary folder");
    }
    CLuSeamlessEngine engine;
    LoadPlaylist(engine, WriteOneSamplePlaylist(scratch, path));
    const std::int64_t frames = engine.Material().SampleFrames(1);
    // Intro and outro: the first playing is the file, whatever its rate does to the length.
    if (!engine.SetDuration(2 * engine.Material().SampleDuration(1)) || !engine.StartPlayback()) {
        throw CommandFailure("cannot play " + path);
    }
    engine.SetFadingDuration(0);
    DecodedSample decoded;
    decoded.channels = engine.StreamChannels();
    decoded.sampleRate = engine.StreamSampleRate();
    // Frames times channels, as samples are interleaved: 1000 stereo frames make 2000 values.
    const auto values = static_cast<std::size_t>(frames) * decoded.channels;
    DecodedBlock block{};
    while (decoded.samples.size() < values) {
        const int result = engine.ProduceBlock(block);
        if (result == kBlockFailed) {
            throw CommandFailure("cannot play " + path + ": decoding failed");
        }
        if (result == kEndOfStream) {
            break;
        }
        decoded.samples.insert(decoded.samples.end(), block.samples,
                               block.samples + block.sampleCount);
    }
    // Blocks need not end where the file does, so the last one may run into the outro and is
    // trimmed. A stream that ended early stays short instead of being padded with zeros.
    decoded.samples.resize(std::min(decoded.samples.size(), values));
    return decoded;
}

// For an ideal value of 0.5 decoded as 0.45, power is 0.25 and noise 0.0025; the ratio of 100
// gives 20 dB. Values past the shorter signal are ignored.
double SnrDb(const std::vector<float>& decoded, const std::vector<float>& ideal) {
    double power = 0.0;
    double noise = 0.0;
    for (std::size_t i = 0; i < std::min(decoded.size(), ideal.size()); ++i) {
        power += static_cast<double>(ideal[i]) * ideal[i];
        const double e = static_cast<double>(decoded[i]) - ideal[i];
        noise += e * e;
    }
    // Avoids dividing by zero, and also covers two signals without common values.
    if (noise == 0.0) {
        return std::numeric_limits<double>::infinity();
    }
    return 10.0 * std::log10(power / noise);
}
