/*
 * Feeds the command-line tool wrong or incomplete arguments and checks how it refuses them: the
 * exit code, exactly one line on standard error and nothing on standard output. The cases sit in
 * one table and run through a single parameterized test, which first replaces placeholder
 * arguments with real paths. A separate test covers the calls that must succeed, help and version.
 * To cover a new refusal, add a row to the table.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "CliFixtures.h"
#include "TempFolder.h"
#include "ToolRunner.h"

namespace {

struct UsageCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::vector<std::string> arguments;  // "PLAYLIST" and "OUT" stand for real paths
    // In this table 2 means that the command line itself is wrong, and 1 that the arguments could
    // be read but the work failed, as with a missing file, a start past the end of the piece or a
    // plot that cannot be written.
    int exitCode;
    // A part of the line is enough, so a row pins just the words that matter, often only the name
    // of the option at fault.
    const char* message;  // in the one line on standard error
};

// Keeps GoogleTest from dumping the bytes of the struct when it describes a failing case.
void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name;
}

class UsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageTest, EndsWithItsExitCodeAndOneLine) {
    const UsageCase& c = GetParam();
    TempFolder folder;
    std::vector<std::string> arguments;
    for (const std::string& a : c.arguments) {
        // Only a whole argument is replaced; OUT.wav goes through as it stands. The real paths are
        // known only at run time, since each test has its own temporary folder.
        arguments.push_back(a == "PLAYLIST" ? DemoPlaylist() : a == "OUT" ? folder.File("out") : a);
    }
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    const std::vector<std::string> lines = Lines(run.err);
    // Fatal, because the checks below read the first line, which does not exist if the tool said
    // nothing.
    ASSERT_EQ(lines.size(), 1u) << run.err;
    // The prefix must open the line, while the case's message may stand anywhere in it.
    EXPECT_EQ(lines[0].rfind("luseamless: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
    // Standard output may be carrying a rendered file, so complaints must stay out of it.
    EXPECT_EQ(run.out, "");
}

// The rows that name in.wav create no such file and yet expect a complaint about an option, so
// options must be judged before the input is opened. Pairs of rows mark a border: 320 is taken as
// 320 bit/s and earns the hint at 320k, while 8000 is refused without one. Loop names a and A
// clash although they differ in case, and Intro is refused as a loop name just as intro would be.
// A start at 70 s fails with 1, not 2, because only arranging the piece shows that it lasts 60 s.
INSTANTIATE_TEST_SUITE_P(
    , UsageTest,
    ::testing::Values(
        UsageCase{"NoCommand", {}, 2, "A subcommand is required"},
        UsageCase{"UnknownCommand", {"play", "PLAYLIST"}, 2, "play"},
        UsageCase{"NoPlaylist", {"render", "-o", "OUT"}, 2, "PLAYLIST is required"},
        UsageCase{"NoOutput", {"render", "PLAYLIST"}, 2, "--output is required"},
        UsageCase{"UnknownOption", {"arrange", "PLAYLIST", "--loud"}, 2, "--loud"},
        UsageCase{"DurationNotANumber",
                  {"render", "PLAYLIST", "-o", "OUT", "-d", "long"},
                  2,
                  "--duration"},
        UsageCase{
            "FadeNotATime", {"render", "PLAYLIST", "-o", "OUT", "--fade", "nan"}, 2, "--fade"},
        UsageCase{"ArrangeFadeNotATime", {"arrange", "PLAYLIST", "-f", "inf"}, 2, "--fade"},
        UsageCase{
            "StartBeforeThePiece", {"render", "PLAYLIST", "-o", "OUT", "-s", "-1"}, 2, "--start"},
        UsageCase{"BitrateNotARate",
                  {"make-sample", "in.wav", "-o", "OUT", "--bitrate", "fast"},
                  2,
                  "--bitrate"},
        // Kilobits without their k once made a 23 kbit/s file without a word.
        UsageCase{"BitrateInKilobitsWithoutK",
                  {"make-sample", "in.wav", "-o", "OUT", "--bitrate", "320"},
                  2,
                  "320 is 320 bit/s, below the least usable 16 kbit/s; did you mean 320k?"},
        UsageCase{"BitrateBelowTheLeast",
                  {"split", "in.wav", "-o", "OUT", "--bitrate", "8000"},
                  2,
                  "8000 is 8000 bit/s, below the least usable 16 kbit/s"},
        UsageCase{"SampleToStandardOutput", {"make-sample", "in.wav", "-o", "-"}, 2, "--output"},
        UsageCase{"RangeNotARange",
                  {"make-sample", "in.wav", "-o", "OUT", "--from", "1-2"},
                  2,
                  "--from: \"1-2\" is not a range START:END"},
        UsageCase{"SplitWithoutIntro",
                  {"split", "in.wav", "-o", "OUT", "--outro", "0:1", "--loop", "a=1:2"},
                  2,
                  "no intro: give one with --intro START:END or a label named intro"},
        UsageCase{"SplitAutoWithSegments",
                  {"split", "in.wav", "-o", "OUT", "--auto", "--intro", "0:1"},
                  2,
                  "--auto: the segments come from the track"},
        UsageCase{"FitWithoutLength",
                  {"fit", "in.wav", "-d", "-3", "-o", "OUT.wav"},
                  2,
                  "--duration: give the piece's length"},
        UsageCase{"SplitLoopNameLeavesTheFolder",
                  {"split", "in.wav", "-o", "OUT", "--intro", "0:1", "--outro", "2:3", "--loop",
                   "../a=1:2"},
                  2,
                  "the loop name \"../a\" may hold only letters, digits"},
        UsageCase{"SplitLoopNamedAsTheIntro",
                  {"split", "in.wav", "-o", "OUT", "--intro", "0:1", "--outro", "2:3", "--loop",
                   "Intro=1:2"},
                  2,
                  "is the intro's or the outro's"},
        UsageCase{"SplitLoopNamesOneFile",
                  {"split", "in.wav", "-o", "OUT", "--intro", "0:1", "--outro", "2:3", "--loop",
                   "a=1:2", "--loop", "A=1:3"},
                  2,
                  "--loop A: the loop name \"A\" is taken by --loop a"},
        UsageCase{"SplitPlaylistLeavesTheFolder",
                  {"split", "in.wav", "-o", "OUT", "--intro", "0:1", "--outro", "2:3", "--playlist",
                   "../p.xml"},
                  2,
                  "--playlist: \"../p.xml\" is not a plain file name"},
        UsageCase{"SplitLabelsAndOptions",
                  {"split", "in.wav", "-o", "OUT", "--labels", "l.txt", "--intro", "0:1"},
                  2,
                  "as labels or as --intro, --outro and --loop, not both"},
        UsageCase{"SplitLabelsMissing",
                  {"split", "in.wav", "-o", "OUT", "--labels", "missing.txt"},
                  1,
                  "--labels: cannot read missing.txt"},
        UsageCase{"PlaylistMissing",
                  {"render", "missing.xml", "-o", "OUT"},
                  1,
                  "missing.xml: cannot be read"},
        UsageCase{"StartBeyondThePiece",
                  {"render", "PLAYLIST", "-o", "OUT", "-s", "70", "-d", "60"},
                  1,
                  "cannot start at 70.000 s: the arranged piece lasts 60.000 s"},
        UsageCase{"PlotOfNoPictureType",
                  {"arrange", "PLAYLIST", "--plot", "OUT"},
                  2,
                  "end the name in .png or .svg"},
        UsageCase{"PlotSizeNotASize",
                  {"arrange", "PLAYLIST", "--plot", "OUT", "--plot-size", "wide"},
                  2,
                  "--plot-size: \"wide\" is not WIDTHxHEIGHT"},
        UsageCase{"PlotSizeTooSmall",
                  {"arrange", "PLAYLIST", "--plot", "OUT", "--plot-size", "40x20"},
                  2,
                  "--plot-size: 40x20 is outside 400x200 to"},
        UsageCase{"PlotSizeWithoutPlot",
                  {"arrange", "PLAYLIST", "--plot-size", "800x300"},
                  2,
                  "--plot-size requires --plot"},
        UsageCase{"PlotUnwritable",
                  {"arrange", "PLAYLIST", "--plot", "/nonexistent/demo.png"},
                  1,
                  "cannot write /nonexistent/demo.png: No such file or directory"},
        UsageCase{"InfoPlaylistMissing", {"info", "missing.xml"}, 1, "missing.xml: cannot be read"},
        UsageCase{"WavMissing",
                  {"make-sample", "missing.wav", "-o", "OUT"},
                  1,
                  "cannot read missing.wav"}),
    [](const ::testing::TestParamInfo<UsageCase>& param) { return param.param.name; });

// Help is asked for without a playlist or an output, so it must win over the complaints about
// missing arguments. Help and version are answers, not errors: they go to standard output and exit
// with 0.
TEST(HelpTest, EveryCommandHasHelpAndTheToolAVersion) {
    for (const char* command : {"render", "arrange", "info", "check", "make-sample", "split"}) {
        const ToolRun run = RunTool({command, "--help"});
        EXPECT_EQ(run.exitCode, 0) << command;
        // The usage line must name the subcommand as well, which tells its help from that of the
        // tool as a whole.
        EXPECT_NE(run.out.find(std::string("Usage: luseamless ") + command), std::string::npos)
            << run.out;
    }
    const ToolRun version = RunTool({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // Only the tool's name and the space after it are pinned, so a new version number does not
    // break the test.
    EXPECT_EQ(version.out.rfind("luseamless ", 0), 0u) << version.out;
}

}  // namespace
