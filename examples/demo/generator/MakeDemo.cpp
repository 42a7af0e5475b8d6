// Regenerate: build target make_demo, then run bin/make_demo examples/demo
// Synthesizes the demo's parts, encodes each into a sample file that plays exactly its
// samples, and writes the playlist that strings them together.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "SampleEncoder.h"
#include "Score.h"

namespace {

// Small files that still sound clean.
constexpr int kBitrate = 96000;
// Peak of the loudest part after scaling; every part gets the same gain.
constexpr double kPeak = 0.8;

struct Part {
    const char* file;
    demo::StereoBuffer music;
};

bool Encode(const std::string& folder, const Part& part, double gain) {
    SampleEncodeRequest request;
    request.content = part.music.Interleaved(gain);
    request.channels = 2;
    request.sampleRate = demo::kSampleRate;
    request.bitrate = kBitrate;
    std::string error;
    if (!EncodeSampleFile(request, folder + "/" + part.file, error)) {
        std::cerr << part.file << ": " << error << "\n";
        return false;
    }
    return true;
}

constexpr const char* kPlaylist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- Made by examples/demo/generator: an intro, two loops and an outro, at 120 beats per minute.
     Sequences: loop A then loop B (14 s), loop A alone (8 s), loop B alone (6 s). -->
<QuorScalableAudio>
  <MetaInfo>
    <Title>Loop Garden</Title>
    <Author>LuSeamless demo generator</Author>
    <DefaultDuration>90</DefaultDuration>
    <DefaultFadingDuration>4</DefaultFadingDuration>
  </MetaInfo>
  <SampleCollection dir=".">
    <Intro>1</Intro>
    <Outro>2</Outro>
    <Sample id="1">intro.aac</Sample>
    <Sample id="2">outro.aac</Sample>
    <Sample id="3">loop-a.aac</Sample>
    <Sample id="4">loop-b.aac</Sample>
  </SampleCollection>
  <SequenceCollection>
    <Sequence>3,4</Sequence>
    <Sequence>3</Sequence>
    <Sequence>4</Sequence>
  </SequenceCollection>
</QuorScalableAudio>
)";

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_demo <folder>\n";
        return 2;
    }
    const std::string folder = argv[1];
    const std::vector<Part> parts = {{"intro.aac", demo::Intro()},
                                     {"loop-a.aac", demo::LoopA()},
                                     {"loop-b.aac", demo::LoopB()},
                                     {"outro.aac", demo::Outro()}};
    double peak = 0.0;
    for (const Part& part : parts) {
        peak = std::max(peak, part.music.Peak());
    }
    for (const Part& part : parts) {
        if (!Encode(folder, part, kPeak / peak)) {
            return 1;
        }
    }
    std::ofstream playlist(folder + "/demo.xml", std::ios::binary | std::ios::trunc);
    playlist << kPlaylist;
    return playlist.flush() ? 0 : 1;
}
