/*
 * Encodes generated tones with make-sample and checks that the ADTS file plays back as long as its
 * input and in step with it. A round trip goes from WAV to AAC, then through a playlist that uses
 * the file as both intro and outro: info reports the stored facts, and render produces the audio
 * that is compared with the tone. The other tests cover a rate that ADTS cannot express, input
 * that needs ffmpeg and input that nothing decodes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <vector>

#include "AdtsFrameReader.h"
#include "FixtureSignals.h"
#include "SignalMeasures.h"
#include "TempFolder.h"
#include "ToolRunner.h"
#include "WavFiles.h"

namespace {

using namespace fixtures;

// Applied twice: to the SNR that the tool prints and to the one measured from the rendered file.
constexpr double kLeastSnrDb = 30.0;

// A length off the 1024-sample grid leaves the last AAC frame partly filled, so a file played in
// whole frames would be too long: 70001 is 68 frames and 369 samples. bitrate is passed to the
// tool as written, and kilobits is the same rate as a number.
struct RoundTripCase {
    const char* name;
    unsigned channels;
    unsigned sampleRate;
    std::int64_t frames;  // no multiple of 1024
    const char* bitrate;
    double kilobits;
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
    // One line: the file, its frames and length, its bit rate near the one asked for, its SNR.
    long long frames = 0;
    double length = 0.0;
    double kbits = 0.0;
    double snr = 0.0;
    const std::string prefix = folder.File("made.aac") + ": ";
    ASSERT_EQ(made.out.rfind(prefix, 0), 0u) << made.out;
    // Reading starts after the path, so nothing in the folder's name can disturb the numbers; a
    // result of four means that each value was found.
    ASSERT_EQ(
        std::sscanf(made.out.c_str() + prefix.size(),
                    "%lld frames, %lf s, %lf kbit/s, SNR %lf dB\n", &frames, &length, &kbits, &snr),
        4)
        << made.out;
    EXPECT_EQ(frames, c.frames);
    EXPECT_NEAR(length, static_cast<double>(c.frames) / c.sampleRate, 0.0005);
    // The band is 40 percent either way: a request for 192 accepts 115.2 to 268.8 kbit/s.
    EXPECT_GT(kbits, 0.6 * c.kilobits);
    EXPECT_LT(kbits, 1.4 * c.kilobits);
    EXPECT_GE(snr, kLeastSnrDb);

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
              FramesToTime(c.frames, kMeasuringRate));
    EXPECT_EQ(facts.at("samples").at(0).at("frames").get<std::int64_t>(), c.frames);
    EXPECT_EQ(facts.at("channels").get<unsigned>(), c.channels);
    EXPECT_EQ(facts.at("sampleRate").get<unsigned>(), c.sampleRate);

    // Half a sample more than the input, so that the length rounds down to the input's.
    const double seconds = (static_cast<double>(c.frames) + 0.5) / c.sampleRate;
    char duration[32];
    // Nine decimals keep the rounding far below the half sample: a nanosecond is less than 0.0001
    // of a sample at 48 kHz.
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
    // The best match must need no shift, so no encoder delay may be left at the start. The ideal
    // tone is 64 frames longer than the file, which leaves material beyond its end to compare
    // with.
    EXPECT_EQ(BestLag(played, ideal, c.channels, 64, c.frames - 64, 32), 0);
    EXPECT_GE(SnrDb(played, input, 0, input.size()), kLeastSnrDb);
}

// Bit rates are given both with a k and in plain bits per second; the two 320 cases differ only in
// that spelling.
INSTANTIATE_TEST_SUITE_P(
    , MakeSampleTest,
    ::testing::Values(RoundTripCase{"Stereo44100", 2, 44100, 70001, "192k", 192},
                      RoundTripCase{"Mono48000", 1, 48000, 30517, "96000", 96},
                      RoundTripCase{"Stereo320k", 2, 44100, 50001, "320k", 320},
                      RoundTripCase{"Stereo320000", 2, 44100, 50001, "320000", 320}),
    [](const ::testing::TestParamInfo<RoundTripCase>& param) { return param.param.name; });

// The rate is no ADTS rate: the message names those that are, and nothing is written.
TEST(MakeSampleInputTest, RateWithoutAdtsIndexIsRefusedNamingTheRates) {
    TempFolder folder;
    // An ADTS header stores the rate as an index into a fixed table, and 37800 Hz has no entry
    // there.
    WriteFloatWav(folder.File("in.wav"), Tone(2, 5000), 2, 37800);
    const ToolRun made =
        RunTool({"make-sample", folder.File("in.wav"), "-o", folder.File("made.aac")});
    EXPECT_EQ(made.exitCode, 1);
    EXPECT_NE(made.err.find("cannot carry 37800 Hz; it carries 96000, 88200, 64000, 48000, 44100"),
              std::string::npos)
        << made.err;
    EXPECT_FALSE(std::filesystem::exists(folder.File("made.aac")));
}

// libsndfile reads no ADTS; ffmpeg decodes it, at its own rate.
TEST(MakeSampleInputTest, ReadsWhatOnlyFfmpegDecodes) {
    TempFolder folder;
    WriteFloatWav(folder.File("in.wav"), Tone(1, 30000), 1, 32000);
    ASSERT_EQ(
        RunTool({"make-sample", folder.File("in.wav"), "-o", folder.File("first.aac")}).exitCode,
        0);
    const ToolRun again =
        RunTool({"make-sample", folder.File("first.aac"), "-o", folder.File("again.aac")});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    const ToolRun info =
        RunTool({"info",
                 folder.Write("one.xml",
                              "<QuorScalableAudio><SampleCollection dir=\"\"><Intro>1"
                              "</Intro><Outro>1</Outro><Sample id=\"1\">again.aac"
                              "</Sample></SampleCollection></QuorScalableAudio>"),
                 "--json"});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_EQ(nlohmann::json::parse(info.out).at("sampleRate").get<unsigned>(), 32000u);
    // Relative names that ffmpeg would take for standard input or another protocol are files.
    for (const char* name : {"-", "pipe:0.aac", "-i"}) {
        std::filesystem::copy_file(folder.File("first.aac"), folder.File(name));
        // The -- ends the options, so that -i is taken as a file. Running inside the folder keeps
        // the names relative; a full path in front would hide their special meaning to ffmpeg.
        const ToolRun odd =
            RunTool({"make-sample", "-o", "odd.aac", "--", name}, folder.Path().string());
        EXPECT_EQ(odd.exitCode, 0) << name << ": " << odd.err;
        EXPECT_EQ(odd.out.rfind("odd.aac: ", 0), 0u) << odd.out;
    }
    const ToolRun junk = RunTool({"make-sample", folder.Write("junk.ogg", "no audio at all"), "-o",
                                  folder.File("junk.aac")});
    EXPECT_EQ(junk.exitCode, 1);
    EXPECT_NE(junk.err.find("neither libsndfile nor ffmpeg decodes it"), std::string::npos)
        << junk.err;
}

}  // namespace
