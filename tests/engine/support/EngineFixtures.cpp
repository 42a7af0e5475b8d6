/*
 * Builds playlists on disk for the engine tests and plays an engine until its stream stops. The
 * Playlist setters only store what they are given and return the object for chaining; Write then
 * makes the sample files and the document and returns the path to load. PlayToEnd collects the
 * values of a started engine, and the helpers at the end turn sample counts into times.
 */
#include "EngineFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "AdtsFrameReader.h"
#include "StartUpSamples.h"

std::vector<float> PlayToEnd(CLuSeamlessEngine& engine, int* status) {
    std::vector<float> values;
    // The bound turns a stream that never ends into a test failure instead of a hang; status is
    // then left as it was.
    for (int guard = 0; guard < 1000000; ++guard) {
        DecodedBlock block{};
        int result = engine.ProduceBlock(block);
        if (result != kBlockDelivered) {
            // Without a status pointer, a failed block fails the test here.
            if (status != nullptr) {
                *status = result;
            } else {
                EXPECT_EQ(result, kEndOfStream);
            }
            return values;
        }
        values.insert(values.end(), block.samples, block.samples + block.sampleCount);
    }
    ADD_FAILURE() << "the stream did not end";
    return values;
}

bool StartFor(CLuSeamlessEngine& engine, const std::wstring& path, REFERENCE_TIME duration) {
    if (engine.Load(path.c_str()).failed != StartStep::None) {
        return false;
    }
    engine.SetDuration(duration);
    return engine.StartPlayback();
}

Playlist& Playlist::Sample(SampleId id, const std::vector<unsigned char>& bytes) {
    samples.push_back({id, bytes});
    return *this;
}

Playlist& Playlist::Intro(SampleId id) {
    introText = std::to_string(id);
    return *this;
}

Playlist& Playlist::Outro(SampleId id) {
    outroText = std::to_string(id);
    return *this;
}

Playlist& Playlist::Sequence(const std::string& text) {
    sequences.push_back(text);
    return *this;
}

Playlist& Playlist::Meta(const std::string& name, const std::string& value) {
    meta.emplace_back(name, value);
    return *this;
}

std::wstring Playlist::Write() {
    std::string xml = "<?xml version=\"1.0\"?>\n<QuorScalableAudio>\n<MetaInfo>";
    // Names and values go in unescaped, so an ampersand or a less-than sign in them would break
    // the document.
    for (const auto& [name, value] : meta) {
        xml += "<" + name + ">" + value + "</" + name + ">";
    }
    xml += "</MetaInfo>\n<SampleCollection dir=\"samples\">";
    std::filesystem::create_directories(folder.Path() / "samples");
    if (!introText.empty()) {
        xml += "<Intro>" + introText + "</Intro>";
    }
    if (!outroText.empty()) {
        xml += "<Outro>" + outroText + "</Outro>";
    }
    for (const PlaylistSample& sample : samples) {
        // Tests delete sample files by this name, s4.aac for id 4, so a change here must be made
        // there too.
        std::string name = "s" + std::to_string(sample.id) + ".aac";
        xml += "<Sample id=\"" + std::to_string(sample.id) + "\">" + name + "</Sample>";
        WriteBytes(folder.File("samples/" + name), sample.bytes);
    }
    xml += "</SampleCollection>\n<SequenceCollection>";
    for (const std::string& sequence : sequences) {
        xml += "<Sequence>" + sequence + "</Sequence>";
    }
    xml += "</SequenceCollection>\n</QuorScalableAudio>\n";
    return Wide(folder.Write("playlist.xml", xml));
}

REFERENCE_TIME MeasuredTime(std::int64_t samples) {
    return FramesToTime(samples - startup::kUndeliveredSamples, kMeasuringRate);
}

REFERENCE_TIME TimeReaching(std::int64_t frame, std::uint32_t rate) {
    // Adding rate - 1 rounds up for frames from 0: frame 1 at 44,100 Hz starts at 226.76 units and
    // gives 227, where plain division would give 226, just before it.
    return (frame * kUnitsPerSecond + rate - 1) / rate;
}
