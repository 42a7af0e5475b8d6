#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <ostream>
#include <vector>

#include "FixtureSignals.h"
#include "SignalMeasures.h"
#include "TempFolder.h"
#include "ToolRunner.h"
#include "WavFiles.h"

namespace {

using namespace fixtures;

constexpr double kLeastSnrDb = 30.0;

struct RoundTripCase {
    const char* name;
    unsigned channels;
    unsigned sampleRate;
    std::int64_t frames;  // no multiple of 1024
    const char* bitrate;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

class MakeSampleTest : public ::testing::TestWithParam<RoundTripCase> {};

std::vector<float> Tone(unsigned channels, std::int64_t frames) {
    return channels == 1 ? ToneSamples(kMonoTone, 0, frames) : ToneSamples(kStereoTone, 0, frames);
}

TEST_P(MakeSampleTest, FilePlaysBackExactlyItsInput) {
    const RoundTripCase& c = GetParam();
    TempFolder folder;
    const std::vector<float> input = Tone(c.channels, c.frames);
    WriteFloatWav(folder.File("in.wav"), input, c.channels, c.sampleRate);
    const ToolRun made = RunTool({"make-sample", folder.File("in.wav"), "-o",
                                  folder.File("made.aac"), "--bitrate", c.bitrate});
    ASSERT_EQ(made.exitCode, 0) << made.err;

    // The file alone as intro and outro.
    const std::string playlist = folder.Write(
        "one.xml",
        "<QuorScalableAudio><SampleCollection dir=\"\"><Intro>1</Intro><Outro>1</Outro>"
        "<Sample id=\"1\">made.aac</Sample></SampleCollection></QuorScalableAudio>");
    const ToolRun info = RunTool({"info", playlist, "--json"});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    const nlohmann::json facts = nlohmann::json::parse(info.out);
    // Measured at 44.1 kHz, whatever the file's rate.
    EXPECT_EQ(facts.at("samples").at(0).at("duration").get<std::int64_t>(),
              static_cast<std::int64_t>(
                  std::floor(static_cast<double>(c.frames) * 226.75736961451247 + 0.5)));
    EXPECT_EQ(facts.at("channels").get<unsigned>(), c.channels);
    EXPECT_EQ(facts.at("sampleRate").get<unsigned>(), c.sampleRate);

    // Half a sample more than the input, so that the length rounds down to the input's.
    const double seconds = (static_cast<double>(c.frames) + 0.5) / c.sampleRate;
    char duration[32];
    std::snprintf(duration, sizeof(duration), "%.9f", seconds);
    const ToolRun render =
        RunTool({"render", playlist, "-o", folder.File("out.wav"), "-d", duration, "-f", "0"});
    ASSERT_EQ(render.exitCode, 0) << render.err;
    const Wav out = ReadWav(folder.File("out.wav"));
    ASSERT_EQ(out.channels, c.channels);
    ASSERT_EQ(out.sampleRate, c.sampleRate);
    ASSERT_EQ(out.Frames(), c.frames);

    const std::vector<float> played = out.Floats();
    const std::vector<float> ideal = Tone(c.channels, c.frames + 64);
    EXPECT_EQ(BestLag(played, ideal, c.channels, 64, c.frames - 64, 32), 0);
    EXPECT_GE(SnrDb(played, input, 0, input.size()), kLeastSnrDb);
}

INSTANTIATE_TEST_SUITE_P(, MakeSampleTest,
                         ::testing::Values(RoundTripCase{"Stereo44100", 2, 44100, 70001, "192k"},
                                           RoundTripCase{"Mono48000", 1, 48000, 30517, "96000"}),
                         [](const ::testing::TestParamInfo<RoundTripCase>& param) {
                             return param.param.name;
                         });

}  // namespace
