/*
 * Runs the tool's arrange command on small playlists and checks the JSON and the text it prints.
 * Most tests build the playlist from files whose headers alone give them a length in whole
 * seconds, which keeps every expected start, total and nearest length easy to add up by hand. The
 * fade test uses the demo playlist instead, because its default fade is what is being checked.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <ostream>
#include <vector>

#include "AdtsBuilder.h"
#include "AdtsFrameReader.h"
#include "CliFixtures.h"
#include "TempFolder.h"
#include "ToolRunner.h"

namespace {

constexpr std::int64_t kSecond = kUnitsPerSecond;

// A sample file whose frame headers measure the given whole seconds: the start-up's 2624
// samples per channel and 44,100 per second. Arrangement reads no audio.
void WriteMeasuredSample(const std::string& path, int seconds) {
    // For 5 s this is 2624 + 220,500 = 223,124 samples, written as 217 full frames and a last one
    // of 916. Without the start-up's share, the measured length would fall short of the whole
    // second.
    std::int64_t samples = 2624 + std::int64_t{kMeasuringRate} * seconds;
    std::vector<unsigned char> bytes;
    for (; samples > 0; samples -= 1024) {
        AdtsFrameFields frame;
        frame.sampleCount = samples >= 1024 ? 0x7FF : static_cast<int>(samples);
        AppendAdtsFrame(bytes, frame);
    }
    WriteBytes(path, bytes);
}

// Intro 5 s, sequence A (sample 3) 20 s, sequence B (samples 4 and 5) 7 + 5 = 12 s, outro 4 s.
std::string WorkedExample(const TempFolder& folder, bool withSequences) {
    WriteMeasuredSample(folder.File("intro.aac"), 5);
    WriteMeasuredSample(folder.File("outro.aac"), 4);
    WriteMeasuredSample(folder.File("a.aac"), 20);
    WriteMeasuredSample(folder.File("b1.aac"), 7);
    WriteMeasuredSample(folder.File("b2.aac"), 5);
    // The sample files must lie beside the playlist, as dir="." and the bare file names refer to
    // them there. Without the sequences, samples 3 to 5 are still listed but nothing plays them,
    // which leaves only the intro and outro.
    return folder.Write("example.xml",
                        "<QuorScalableAudio>\n"
                        "  <SampleCollection dir=\".\">\n"
                        "    <Intro>1</Intro><Outro>2</Outro>\n"
                        "    <Sample id=\"1\">intro.aac</Sample>\n"
                        "    <Sample id=\"2\">outro.aac</Sample>\n"
                        "    <Sample id=\"3\">a.aac</Sample>\n"
                        "    <Sample id=\"4\">b1.aac</Sample>\n"
                        "    <Sample id=\"5\">b2.aac</Sample>\n"
                        "  </SampleCollection>\n" +
                            std::string(withSequences ? "  <SequenceCollection>\n"
                                                        "    <Sequence>3</Sequence>\n"
                                                        "    <Sequence>4,5</Sequence>\n"
                                                        "  </SequenceCollection>\n"
                                                      : "") +
                            "</QuorScalableAudio>\n");
}

// One request and the arrangement expected for it. The ids are in playing order with sequences
// resolved to their samples, so sequence B shows up as 4 followed by 5.
struct ArrangeCase {
    const char* name;
    bool withSequences;
    int requestedSeconds;
    std::vector<int> ids;
    int totalSeconds;
    bool covered;
};

void PrintTo(const ArrangeCase& c, std::ostream* os) {
    *os << c.name;
}

class ArrangeJsonTest : public ::testing::TestWithParam<ArrangeCase> {};

TEST_P(ArrangeJsonTest, ReproducesTheWorkedExample) {
    const ArrangeCase& c = GetParam();
    TempFolder folder;
    const std::string playlist = WorkedExample(folder, c.withSequences);
    const ToolRun run =
        RunTool({"arrange", playlist, "-d", std::to_string(c.requestedSeconds), "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json out = nlohmann::json::parse(run.out);

    const std::map<int, std::pair<const char*, int>> samples = {{1, {"intro.aac", 5}},
                                                                {2, {"outro.aac", 4}},
                                                                {3, {"a.aac", 20}},
                                                                {4, {"b1.aac", 7}},
                                                                {5, {"b2.aac", 5}}};
    EXPECT_EQ(out.at("requested").get<std::int64_t>(), c.requestedSeconds * kSecond);
    EXPECT_EQ(out.at("covered").get<bool>(), c.covered);
    EXPECT_EQ(out.at("total").get<std::int64_t>(), c.totalSeconds * kSecond);
    const nlohmann::json& entries = out.at("entries");
    ASSERT_EQ(entries.size(), c.ids.size());
    // Running sum of the durations so far: each entry must begin exactly where the one before it
    // ends, without gap or overlap.
    std::int64_t start = 0;
    for (std::size_t i = 0; i < c.ids.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const auto& [file, seconds] = samples.at(c.ids[i]);
        EXPECT_EQ(entries[i].at("sampleId").get<int>(), c.ids[i]);
        EXPECT_EQ(entries[i].at("file").get<std::string>(), file);
        EXPECT_EQ(entries[i].at("start").get<std::int64_t>(), start);
        EXPECT_EQ(entries[i].at("duration").get<std::int64_t>(), seconds * kSecond);
        start += seconds * kSecond;
    }
}

// The totals follow from the lengths: R60 is 5 + 20 + 20 + 12 + 4 = 61, and R45 is 5 + 20 + 12 +
// 12 + 4 = 53. For R8, the intro and outro already make 9 s, so no sequence is taken. Without
// sequences nothing can fill a longer request, so 10 s stays at 9 s and is not covered.
INSTANTIATE_TEST_SUITE_P(
    , ArrangeJsonTest,
    ::testing::Values(ArrangeCase{"R100", true, 100, {1, 3, 3, 3, 3, 4, 5, 2}, 101, true},
                      ArrangeCase{"R60", true, 60, {1, 3, 3, 4, 5, 2}, 61, true},
                      ArrangeCase{"R50FillerB", true, 50, {1, 3, 3, 4, 5, 2}, 61, true},
                      ArrangeCase{"R45", true, 45, {1, 3, 4, 5, 4, 5, 2}, 53, true},
                      ArrangeCase{"R12", true, 12, {1, 4, 5, 2}, 21, true},
                      ArrangeCase{"R8", true, 8, {1, 2}, 9, true},
                      ArrangeCase{"NoSequencesR10", false, 10, {1, 2}, 9, false}),
    [](const ::testing::TestParamInfo<ArrangeCase>& param) { return param.param.name; });

// The two clean lengths are JSON values so that a row can expect null, which stands for no such
// length on that side.
struct OutroCase {
    const char* requested;  // seconds on the command line
    bool endsInOutro;
    nlohmann::json cleanBelow;  // 100 ns units, or null
    nlohmann::json cleanAbove;
};

TEST(ArrangeOutroTest, SaysWhetherTheOutroIsHeardAndTheNearestLengthsThatEndWithIt) {
    TempFolder folder;
    const std::string playlist = WorkedExample(folder, true);
    // Intro A B outro is 41 s; one unit more takes B again and stops inside it.
    const OutroCase cases[] = {
        {"41.0000001", false, 41 * kSecond, 49 * kSecond},
        {"41", true, 41 * kSecond, 41 * kSecond},
        {"48", true, 41 * kSecond, 49 * kSecond},
        {"8", true, nullptr, 9 * kSecond},
    };
    for (const OutroCase& c : cases) {
        SCOPED_TRACE(c.requested);
        const ToolRun run = RunTool({"arrange", playlist, "-d", c.requested, "--json"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const nlohmann::json out = nlohmann::json::parse(run.out);
        EXPECT_EQ(out.at("endsInOutro"), c.endsInOutro);
        EXPECT_EQ(out.at("cleanBelow"), c.cleanBelow);
        EXPECT_EQ(out.at("cleanAbove"), c.cleanAbove);
    }
    const ToolRun text = RunTool({"arrange", playlist, "-d", "41.0000001"});
    // The two 49 s differ: the outro begins there after intro, A, B, B, while the nearest longer
    // clean length is intro, A, A, outro. The suggested lengths carry seven decimals, one per 100
    // ns unit, because 41.0000001 s and 41 s look the same with three.
    EXPECT_EQ(Lines(text.out).back(),
              "warning: the piece ends at 41.000 s, before the outro begins at 49.000 s, so the "
              "outro is never heard; the nearest lengths that end with it are 41.0000000 s and "
              "49.0000000 s")
        << text.out;
    // When the outro is heard no warning follows, so the total is the last line.
    EXPECT_EQ(Lines(RunTool({"arrange", playlist, "-d", "48"}).out).back(),
              "total 49.000 s for 48.000 s requested: covered");
}

// The fade is the one `render` applies and the picture draws: the playlist's unless --fade says
// otherwise.
TEST(ArrangeFadeTest, TakesTheFadeAsRenderDoes) {
    const struct {
        std::vector<std::string> arguments;
        std::int64_t fade;
    } cases[] = {{{}, 4 * kSecond},  // the demo's DefaultFadingDuration
                 {{"--fade", "5"}, 5 * kSecond},
                 {{"-f", "2.5"}, 25 * kSecond / 10},
                 {{"--fade", "0"}, 0}};
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"arrange", DemoPlaylist(), "-d", "60", "--json"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ToolRun run = RunTool(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(nlohmann::json::parse(run.out).at("fade").get<std::int64_t>(), c.fade)
            << testing::PrintToString(c.arguments);
    }
}

// Without sequences the piece is the 9 s of intro and outro, which is enough for a request of 8 s
// and too short for one of 10 s.
TEST(ArrangeTextTest, ListsEntriesAndSaysWhetherTheyCoverTheRequest) {
    TempFolder folder;
    const std::string playlist = WorkedExample(folder, false);
    const ToolRun covered = RunTool({"arrange", playlist, "-d", "8"});
    ASSERT_EQ(covered.exitCode, 0) << covered.err;
    EXPECT_NE(covered.out.find("intro.aac"), std::string::npos) << covered.out;
    EXPECT_NE(covered.out.find("total 9.000 s for 8.000 s requested: covered"), std::string::npos)
        << covered.out;
    const ToolRun shortfall = RunTool({"arrange", playlist, "-d", "10"});
    EXPECT_NE(shortfall.out.find("NOT covered"), std::string::npos) << shortfall.out;
}

}  // namespace
