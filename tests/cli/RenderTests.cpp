/*
 * Runs the command-line tool on a small tone playlist and the demo playlist, then judges what
 * comes out: the WAV file, the exit code and the text on standard error. The tone fixture fills a
 * fresh folder with samples and a playlist before each test, and most tests pass that playlist to
 * one helper that renders, demands a silent success and reads the WAV into memory. Expected
 * lengths go through the engine's own time conversion, so both sides round alike. Samples are
 * compared with a computed tone or with a second render that differs in one option. Tests that
 * expect a warning or a failure call the tool directly.
 */
#include <gtest/gtest.h>

#include <sndfile.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <vector>

#include "CliFixtures.h"
#include "FixtureDocuments.h"
#include "FixtureSignals.h"
#include "ReferenceTime.h"
#include "SignalMeasures.h"
#include "TempFolder.h"
#include "ToolRunner.h"
#include "WavFiles.h"

namespace {

using namespace fixtures;

// At 30 dB the error holds a thousandth of the signal's power.
constexpr double kLeastSnrDb = 30.0;
constexpr std::int64_t kSeamWindow = 256;  // sample frames either side of a seam

// Sample frames of a piece of the given length at 44.1 kHz, as the engine counts them.
std::int64_t FramesOfPiece(double seconds) {
    REFERENCE_TIME units = 0;
    // A length that cannot be converted fails the test here but does not stop it, and the count is
    // then taken from whatever units holds.
    EXPECT_TRUE(SecondsToReferenceTime(seconds, units));
    return FramesBefore(units, kSampleRate);
}

// Renders playlist with the extra arguments and reads the result back.
Wav Render(const TempFolder& folder, const std::string& playlist,
           const std::vector<std::string>& extra, const std::string& name = "out.wav") {
    std::vector<std::string> arguments = {"render", playlist, "-o", folder.File(name)};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const ToolRun run = RunTool(arguments);
    // These checks have to be EXPECT, since the fatal ASSERT macros cannot be used in a function
    // that returns a value. After a failed run the file is still read, so callers that index into
    // the result assert on its read flag or its length first.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Standard error is no terminal here, so there is no progress bar either.
    EXPECT_EQ(run.err, "");
    return ReadWav(folder.File(name));
}

class ToneFolder : public ::testing::Test {
  protected:
    TempFolder folder;
    std::string playlist;

    // The samples and the playlist go into the same folder. GoogleTest builds a new fixture object
    // for each test, so a test may edit its samples without touching another's.
    void SetUp() override {
        CopyRealSamples(folder);
        playlist = folder.Write("tone.xml", ToneDocument("1"));
    }
};

using RenderTest = ToneFolder;

// The fade is switched off because the playlist's own would pull the last second away from the
// ideal tone. 3.85 s is 169785 frames at 44.1 kHz.
TEST_F(RenderTest, ToneCutIntoFilesComesBackWholeAtTheExactLength) {
    const Wav wav = Render(folder, playlist, {"--fade", "0"});
    ASSERT_TRUE(wav.read);
    EXPECT_EQ(wav.channels, 2u);
    EXPECT_EQ(wav.sampleRate, kSampleRate);
    EXPECT_EQ(wav.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    ASSERT_EQ(wav.Frames(), FramesOfPiece(3.85));

    const std::vector<float> played = wav.Floats();
    // The ideal runs 64 frames past the piece, so the comparison over the whole of played below
    // stays inside it.
    const std::vector<float> ideal = ToneSamples(kStereoTone, 0, wav.Frames() + 64);
    for (std::int64_t seam : {kIntroEnd, kSequenceEnd}) {
        SCOPED_TRACE("seam at " + std::to_string(seam));
        // A lag of 0 shows that no frame was lost or added at the joint; a dropped frame would
        // shift all that follows, even if it still sounded like the tone.
        EXPECT_EQ(BestLag(played, ideal, 2, seam - kSeamWindow, seam + kSeamWindow, 32), 0);
        // BestLag takes frames and a channel count, while SnrDb takes indexes into the interleaved
        // values, hence the factor 2.
        EXPECT_GE(SnrDb(played, ideal, 2 * (seam - kSeamWindow), 2 * (seam + kSeamWindow)),
                  kLeastSnrDb);
    }
    EXPECT_GE(SnrDb(played, ideal, 0, played.size()), kLeastSnrDb);
}

TEST_F(RenderTest, StandardOutputReceivesTheSameFile) {
    Render(folder, playlist, {"--quiet"}, "file.wav");
    const ToolRun run = RunTool({"render", playlist, "-o", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::ifstream file(folder.File("file.wav"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    // A plain PCM WAV header takes 44 bytes, so a larger file holds samples too and the comparison
    // is not between two empty strings.
    EXPECT_GT(bytes.size(), 44u);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both binary files on a mismatch.
    EXPECT_TRUE(run.out == bytes);
}

// Both spellings of the option are covered. Render also demands an empty standard error, so
// neither length may draw the warning about an unheard outro.
TEST_F(RenderTest, DurationOptionSetsTheLength) {
    const Wav wav = Render(folder, playlist, {"--duration", "8"});
    EXPECT_EQ(wav.Frames(), FramesOfPiece(8));
    // 0 keeps the playlist's default.
    EXPECT_EQ(Render(folder, playlist, {"-d", "0"}).Frames(), FramesOfPiece(3.85));
}

// The tool is run directly because Render would fail on the expected warning. The run still
// succeeds and the file has the full 7.3 s, 321930 frames: the warning does not alter the
// requested length.
TEST_F(RenderTest, WarnsWhenThePieceEndsBeforeTheOutro) {
    // 7.3 s arrange intro, five sequences and the outro, which would begin at 7.584 s.
    const ToolRun run = RunTool({"render", playlist, "-o", folder.File("out.wav"), "-d", "7.3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0],
              "luseamless: warning: the piece ends at 7.300 s, before the outro begins at "
              "7.584 s, so the outro is never heard; the nearest lengths that end with it are "
              "7.0798638 s and 8.6923581 s");
    EXPECT_EQ(ReadWav(folder.File("out.wav")).Frames(), FramesOfPiece(7.3));
    // The lengths named, given back, end with the outro.
    for (const char* clean : {"7.0798638", "8.6923581"}) {
        SCOPED_TRACE(clean);
        const ToolRun again =
            RunTool({"render", playlist, "-o", folder.File("clean.wav"), "-d", clean});
        EXPECT_EQ(again.exitCode, 0);
        EXPECT_EQ(again.err, "");
    }
}

struct StartCase {
    const char* name;
    double seconds;  // inside intro, sequence and outro
};

// GoogleTest finds this overload through the argument's namespace and shows the case's name in
// failures instead of the raw bytes of the struct.
void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

// ToneFolder already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class RenderStartTest : public ToneFolder, public ::testing::WithParamInterface<StartCase> {};

TEST_P(RenderStartTest, WritesTheTailOfTheFullRender) {
    const Wav full = Render(folder, playlist, {"--quiet"}, "full.wav");
    const double seconds = GetParam().seconds;
    char start[32];
    std::snprintf(start, sizeof(start), "%.9f", seconds);
    const Wav tail = Render(folder, playlist, {"--start", start}, "tail.wav");
    ASSERT_TRUE(full.read);
    ASSERT_TRUE(tail.read);

    // The piece from the sample that straight play has reached at the start, to the same end,
    // faded where straight play fades.
    const std::int64_t resume = FramesOfPiece(seconds);
    // This has to be fatal: the loop below reads full at an offset, and equal lengths keep that
    // index in range.
    ASSERT_EQ(tail.Frames(), full.Frames() - resume);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < tail.values.size(); ++i) {
        // Two interleaved values per frame: a start at 0.5 s gives resume 22050, so tail value 0
        // is held against full value 44100. Differences are counted so that a bad render gives one
        // failure, not thousands.
        differing += tail.values[i] != full.values[static_cast<std::size_t>(resume) * 2 + i];
    }
    EXPECT_EQ(differing, 0u);
}

// With the default fade of 1 s the fade begins at 2.85 s, so the start at 3.2 s lands inside it
// and shows that the gain follows the piece's end, not the start of the output. 2.0000567 s is
// about frame 88202.5, which tests the rounding.
INSTANTIATE_TEST_SUITE_P(
    , RenderStartTest,
    ::testing::Values(StartCase{"InsideIntro", 0.5}, StartCase{"InsideSequence", 1.5},
                      StartCase{"InsideOutro", 3.2}, StartCase{"BetweenTwoSamples", 2.0000567}),
    [](const ::testing::TestParamInfo<StartCase>& param) { return param.param.name; });

struct FadeCase {
    const char* name;
    std::vector<std::string> arguments;
    double fadeSeconds;  // the playlist's own is 1 s
};

void PrintTo(const FadeCase& c, std::ostream* os) {
    *os << c.name;
}

class RenderFadeTest : public ToneFolder, public ::testing::WithParamInterface<FadeCase> {};

// The unfaded render is the reference, so the decoded signal cancels out and only the gain is left
// to judge.
TEST_P(RenderFadeTest, FadesLinearlyToTheEnd) {
    const Wav plain = Render(folder, playlist, {"--fade", "0"}, "plain.wav");
    const Wav faded = Render(folder, playlist, GetParam().arguments, "faded.wav");
    ASSERT_EQ(faded.Frames(), plain.Frames());
    const std::int64_t n = plain.Frames();
    const std::int64_t fadeFrames = FramesOfPiece(GetParam().fadeSeconds);

    if (fadeFrames == 0) {
        // Unfaded to the last sample: the end is the tone itself.
        const std::vector<float> played = faded.Floats();
        const std::vector<float> ideal = ToneSamples(kStereoTone, 0, n);
        // plain was itself made with a fade of 0, so comparing with it would prove little; the
        // last half second is held against the computed tone instead.
        EXPECT_GE(SnrDb(played, ideal, 2 * (n - kSampleRate / 2), 2 * n), kLeastSnrDb);
        return;
    }
    // Blocks that begin before the fade are untouched; those that begin inside it carry the
    // gain of frames left over frames in the fade, to within the 16-bit rounding.
    std::int64_t untouched = 0;
    double largestError = 0.0;
    for (std::int64_t frame = 0; frame < n; ++frame) {
        for (std::size_t c = 0; c < 2; ++c) {
            const std::size_t i = static_cast<std::size_t>(frame) * 2 + c;
            if (frame < n - fadeFrames) {
                untouched += faded.values[i] == plain.values[i];
            } else if (frame >= n - fadeFrames + 1024) {
                // The first 1024 frames of the fade are left unjudged, since a block that began
                // before it may reach into them without gain. With a 1 s fade the gain is 22050 /
                // 44100 = 0.5 halfway and 1 / 44100 at the last frame, so it does not quite reach
                // zero.
                const double gain = static_cast<double>(n - frame) / fadeFrames;
                largestError =
                    std::max(largestError, std::fabs(faded.values[i] - plain.values[i] * gain));
            }
        }
    }
    EXPECT_EQ(untouched, 2 * (n - fadeFrames));
    // Both renders were rounded to 16 bits separately, by up to half a step each when rounding to
    // the nearest, so one whole step may lie between them; the 0.01 is headroom.
    EXPECT_LE(largestError, 1.01);
}

INSTANTIATE_TEST_SUITE_P(, RenderFadeTest,
                         ::testing::Values(FadeCase{"PlaylistDefault", {}, 1.0},
                                           FadeCase{"Option", {"--fade", "2"}, 2.0},
                                           FadeCase{"OptionZeroSwitchesItOff", {"-f", "0"}, 0.0}),
                         [](const ::testing::TestParamInfo<FadeCase>& param) {
                             return param.param.name;
                         });

TEST_F(RenderTest, PlaybackFailureEndsWithOneLineAndNoFile) {
    // The sequence's fifth frame claims more samples than a frame decodes to.
    EditFrames(folder.File(kSequenceFile), [](unsigned char* h, std::size_t i) {
        // The index counts from 0, so 4 is the fifth frame.
        if (i == 4) {
            SetSampleCount(h, 1500);
        }
    });
    const ToolRun run = RunTool({"render", playlist, "-o", folder.File("out.wav")});
    EXPECT_EQ(run.exitCode, 1);
    // Only the whole second is pinned; the decimals of the failure time are left open. Searching
    // backwards from position 0 makes rfind a test for a prefix.
    EXPECT_EQ(run.err.rfind("luseamless: playback failed at 1.", 0), 0u) << run.err;
    EXPECT_EQ(Lines(run.err).size(), 1u);
    // The samples rendered before the failure must not stay behind as a shorter file that looks
    // complete.
    EXPECT_FALSE(std::filesystem::exists(folder.File("out.wav")));
}

TEST(DemoRenderTest, SixtySecondsWithFiveSecondFadeEndExactlyOnTime) {
    TempFolder folder;
    const ToolRun run = RunTool({"render", DemoPlaylist(), "-o", folder.File("demo.wav"),
                                 "--duration", "60", "--fade", "5"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Wav wav = ReadWav(folder.File("demo.wav"));
    ASSERT_TRUE(wav.read);
    EXPECT_EQ(wav.channels, 2u);
    EXPECT_EQ(wav.sampleRate, 44100u);
    // 2646000 frames exactly: neither the fade nor the choice of sequences may shift the end.
    EXPECT_EQ(wav.Frames(), 60 * 44100);
}

}  // namespace
