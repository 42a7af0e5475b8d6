/*
 * Runs the tool's check command on playlists with a planted problem and looks for the finding that
 * names it. A table row supplies the playlist, the expected severity and two fragments of the
 * finding; the parameterised test writes the playlist into a fresh folder of real and damaged
 * samples, runs the tool and searches its output line by line. Expected positions such as
 * check.xml:14: count lines of the assembled document, so the XML fragments and the table have to
 * change together. A separate test requires playlists without problems to report nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "AdtsBuilder.h"
#include "CliFixtures.h"
#include "FixtureDocuments.h"
#include "RealFixtures.h"
#include "TempFolder.h"
#include "ToolRunner.h"

namespace {

using fixtures::PlaylistDocument;

constexpr const char* kMeta = "    <DefaultDuration>3.85</DefaultDuration>\n";
constexpr const char* kIntroOutro = "    <Intro>1</Intro>\n    <Outro>2</Outro>\n";
constexpr const char* kSamples =
    "    <Sample id=\"1\">tone-intro.aac</Sample>\n"
    "    <Sample id=\"2\">tone-outro.aac</Sample>\n";
constexpr const char* kSequences = "    <Sequence>3</Sequence>\n";

std::string Sample3(const std::string& file) {
    return "    <Sample id=\"3\">" + file + "</Sample>\n";
}

// Sample 1 is the intro, 2 the outro, and 3 fills the only sequence. Cases that need a bad file
// swap it in for sample 3 alone, so the finding has to come from that swap.
std::string Standard(const std::string& sample3 = "tone-sequence.aac") {
    return PlaylistDocument(kMeta, kIntroOutro + std::string(kSamples) + Sample3(sample3),
                            kSequences);
}

// Damaged copies of the real sample files.
void MakeBrokenSamples(const TempFolder& folder) {
    // The damaged files are copied from here, so CopyRealSamples has to fill the folder first.
    const std::string sequence = folder.File("tone-sequence.aac");
    std::filesystem::copy_file(sequence, folder.File("oversized.aac"));
    EditFrames(folder.File("oversized.aac"), [](unsigned char* h, std::size_t i) {
        // The index counts from 0, so this is the frame that the finding calls frame 5.
        if (i == 4) {
            SetSampleCount(h, 1500);
        }
    });
    std::filesystem::copy_file(sequence, folder.File("rate48.aac"));
    EditFrames(folder.File("rate48.aac"), [](unsigned char* h, std::size_t) {
        // Bits 2 to 5 of the third ADTS header byte hold the sampling-rate index, where 3 means
        // 48000 Hz. Clearing them with ~0x3C first keeps the neighbouring profile and channel
        // bits, so that the rate alone differs.
        h[2] = static_cast<unsigned char>((h[2] & ~0x3C) | (3 << 2));
    });
    // The first two frames alone: fewer samples than playback drops from every file.
    std::vector<unsigned char> bytes = ReadFileBytes(sequence);
    // The third offset is where the third frame starts, which equals the length of the first two;
    // at() throws if the file has fewer than three frames.
    bytes.resize(AdtsFrameOffsets(bytes).at(2));
    WriteBytes(folder.File("short.aac"), bytes);
}

// The name has two uses: it becomes the test's name, so it must be unique and made of letters and
// digits, and the test compares it with "Unreadable".
struct CheckCase {
    const char* name;
    std::string playlist;  // written as check.xml; the case "Unreadable" writes none
    bool error;            // error, or warning only
    const char* where;     // the element or file named in the finding's line
    const char* text;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of CheckCase;
// without it a failure would print the struct's raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckTest, ReportsTheProblemOnOneLine) {
    const CheckCase& c = GetParam();
    TempFolder folder;
    CopyRealSamples(folder);
    MakeBrokenSamples(folder);
    if (std::string(c.name) != "Unreadable") {
        folder.Write("check.xml", c.playlist);
    }
    const ToolRun run = RunTool({"check", folder.File("check.xml")});
    EXPECT_EQ(run.exitCode, c.error ? 1 : 0) << run.out << run.err;

    const std::string severity = c.error ? ": error: " : ": warning: ";
    bool found = false;
    for (const std::string& line : Lines(run.out)) {
        const std::size_t at = line.find(severity);
        // The place has to stand before the severity, the text anywhere on the same line. A
        // missing place gives npos, which is not less than at, so such a line does not count.
        found = found || (at != std::string::npos && line.find(c.where) < at &&
                          line.find(c.text) != std::string::npos);
    }
    EXPECT_TRUE(found) << "no line naming \"" << c.where << "\" with \"" << c.text << "\" in\n"
                       << run.out;
    if (c.error) {
        const std::vector<std::string> lines = Lines(run.err);
        // Findings go to standard output; an error adds a single line on standard error. ASSERT
        // stops the test here because lines[0] is read next.
        ASSERT_EQ(lines.size(), 1u) << run.err;
        EXPECT_EQ(lines[0].rfind("luseamless: ", 0), 0u) << lines[0];
    }
}

std::string Repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// The comment's opening mark takes 4 bytes and its closing mark with the newline another 4, so the
// filler brings the text to 3145729 bytes, one over the limit of 3145728. A comment after the root
// element leaves the XML well-formed, so size is the only problem.
std::string TooLarge() {
    std::string text = Standard();
    text.insert(text.size(), "<!--" + std::string(3145729 - text.size() - 8, 'x') + "-->\n");
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    , CheckTest,
    ::testing::Values(
        CheckCase{"Unreadable", "", true, "check.xml", "cannot be read"},
        CheckCase{"Empty", "", true, "check.xml", "is empty"},
        CheckCase{"TooLarge", TooLarge(), true, "check.xml",
                  "is 3145729 bytes, larger than the 3145728 bytes"},
        CheckCase{"NestedBeyondTheParsersLimit",
                  "<QuorScalableAudio>" + Repeated("<a>", 300) + Repeated("</a>", 300) +
                      "</QuorScalableAudio>",
                  true, "check.xml", "nests elements more than 256 deep"},
        CheckCase{"Malformed", "<QuorScalableAudio>\n  <MetaInfo>\n</QuorScalableAudio>\n", true,
                  "check.xml:3:", "is not well-formed XML"},
        CheckCase{"WrongRoot", "<?xml version=\"1.0\"?>\n<quorScalableAudio/>\n", true,
                  "check.xml:2:1", "must be <QuorScalableAudio> (names are case-sensitive)"},
        CheckCase{"MissingFile", Standard("missing.aac"), true, "missing.aac", "cannot be opened"},
        CheckCase{"ShorterThanStartUp", Standard("short.aac"), true, "short.aac",
                  "shorter than the filter's start-up"},
        CheckCase{"FrameOver1024", Standard("oversized.aac"), true, "oversized.aac",
                  "frame 5 carries 1500 samples, more than the 1024"},
        CheckCase{"OtherChannelCount", Standard("mono.aac"), true, "mono.aac",
                  "is 44100 Hz mono, but the stream takes 44100 Hz stereo"},
        CheckCase{"OtherSampleRate", Standard("rate48.aac"), true, "rate48.aac",
                  "is 48000 Hz stereo, but the stream takes 44100 Hz stereo"},
        CheckCase{
            "EmptySequence",
            PlaylistDocument(kMeta,
                             kIntroOutro + std::string(kSamples) + Sample3("tone-sequence.aac"),
                             "    <Sequence>3</Sequence>\n    <Sequence> </Sequence>\n"),
            false, "check.xml:15:", "is empty and is ignored"},
        CheckCase{
            "UndefinedId",
            PlaylistDocument(kMeta,
                             kIntroOutro + std::string(kSamples) + Sample3("tone-sequence.aac"),
                             "    <Sequence>3,9</Sequence>\n"),
            true, "check.xml:14:", "names sample 9, which no <Sample> defines"},
        CheckCase{
            "NoIntro",
            PlaylistDocument(kMeta, "    <Outro>2</Outro>\n" + std::string(kSamples), kSequences),
            true, "check.xml:6:", "there is no <Intro>"},
        CheckCase{"NoOutro",
                  PlaylistDocument(kMeta,
                                   "    <Intro>1</Intro>\n" + std::string(kSamples) +
                                       Sample3("tone-sequence.aac"),
                                   kSequences),
                  true, "check.xml:6:", "there is no <Outro>"},
        CheckCase{"IntroNamesNoSample",
                  PlaylistDocument(kMeta,
                                   "    <Intro>7</Intro>\n    <Outro>2</Outro>\n" +
                                       std::string(kSamples) + Sample3("tone-sequence.aac"),
                                   kSequences),
                  true, "check.xml:7:", "names sample 7, which no <Sample> defines"},
        CheckCase{"ElementAfterFirstSample",
                  PlaylistDocument(kMeta,
                                   "    <Intro>1</Intro>\n" + std::string(kSamples) +
                                       Sample3("tone-sequence.aac") + "    <Outro>2</Outro>\n",
                                   kSequences),
                  false, "check.xml:11:", "<Outro> comes after the first <Sample>"},
        CheckCase{
            "SequenceMisread",
            PlaylistDocument(kMeta,
                             kIntroOutro + std::string(kSamples) + Sample3("tone-sequence.aac"),
                             "    <Sequence>3, 3, 3</Sequence>\n"),
            true, "check.xml:14:", "reads as 3 3 0 3, not as written (3 3 3)"},
        CheckCase{
            "SequenceReadByChance",
            PlaylistDocument(kMeta,
                             kIntroOutro + std::string(kSamples) + Sample3("tone-sequence.aac"),
                             "    <Sequence>3, 3</Sequence>\n"),
            false, "check.xml:14:", "reads correctly only by chance"},
        CheckCase{"DefaultCannotBeArranged",
                  PlaylistDocument("    <DefaultDuration>100</DefaultDuration>\n",
                                   kIntroOutro + std::string(kSamples), ""),
                  true, "check.xml", "cannot be arranged: there is no sequence to fill it"},
        CheckCase{
            "NoDefaultDuration",
            PlaylistDocument("", kIntroOutro + std::string(kSamples) + Sample3("tone-sequence.aac"),
                             kSequences),
            false, "check.xml", "there is no DefaultDuration"},
        CheckCase{
            "MetaInfoBeginsWithComment",
            PlaylistDocument("    <!-- lengths -->\n" + std::string(kMeta),
                             kIntroOutro + std::string(kSamples) + Sample3("tone-sequence.aac"),
                             kSequences),
            false, "check.xml:3:", "begins with a comment, so the filter reads none"}),
    [](const ::testing::TestParamInfo<CheckCase>& param) { return param.param.name; });

TEST(CheckPassTest, SoundPlaylistsHaveNoFindings) {
    TempFolder folder;
    CopyRealSamples(folder);
    for (const std::string& playlist : {folder.Write("check.xml", Standard()), DemoPlaylist()}) {
        const ToolRun run = RunTool({"check", playlist});
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        // The whole output is compared, so a single extra finding fails the test.
        EXPECT_EQ(run.out, playlist + ": 0 errors, 0 warnings\n");
        EXPECT_EQ(run.err, "");
    }
}

}  // namespace
