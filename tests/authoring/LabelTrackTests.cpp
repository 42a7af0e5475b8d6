/*
 * Runs the label parser over a table of texts, each row through the same test. The row's expected
 * error picks the path: if it is set, the text must be refused with a message containing that
 * part; if it is null, the labels must match the listed ones in order. Rows share no state.
 */
#include "LabelTrack.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using authoring::Label;
using authoring::ParseLabelTrack;

struct LabelCase {
    const char* name;
    const char* text;
    std::vector<Label> labels;  // when good
    const char* error;          // in the message when broken; null when good
};

// GoogleTest finds this overload by argument-dependent lookup; without it, a failing row would be
// printed as raw bytes.
void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << c.name;
}

class LabelTrackTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelTrackTest, ReadsGoodLinesAndNamesTheFirstBrokenOne) {
    const LabelCase& c = GetParam();
    std::vector<Label> labels;
    std::string error;
    const bool read = ParseLabelTrack(c.text, labels, error);
    if (c.error != nullptr) {
        EXPECT_FALSE(read);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        return;
    }
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(labels.size(), c.labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_DOUBLE_EQ(labels[i].start, c.labels[i].start);
        EXPECT_DOUBLE_EQ(labels[i].end, c.labels[i].end);
        EXPECT_EQ(labels[i].name, c.labels[i].name);
        EXPECT_EQ(labels[i].line, c.labels[i].line);
    }
}

// Each name becomes part of a test's name, so it must be unique and hold only letters, digits and
// underscores. The byte order mark is a literal of its own because its last hex escape would
// otherwise take in the digit 1 that follows.
INSTANTIATE_TEST_SUITE_P(
    , LabelTrackTest,
    ::testing::Values(
        LabelCase{"Exported",
                  "0.000000\t6.196000\tintro\n6.196000\t20.500000\tloop a\n",
                  {{0.0, 6.196, "intro", 1}, {6.196, 20.5, "loop a", 2}},
                  nullptr},
        LabelCase{"WindowsLineEndsAndByteOrderMark",
                  "\xEF\xBB\xBF"
                  "1\t2\tA\r\n3\t4\tB\r\n",
                  {{1.0, 2.0, "A", 1}, {3.0, 4.0, "B", 2}},
                  nullptr},
        LabelCase{"SpectralLinesAndBlankLinesSkipped",
                  "1\t2\tA\n\\\t100.000000\t2000.000000\n\n3\t4\tB",
                  {{1.0, 2.0, "A", 1}, {3.0, 4.0, "B", 4}},
                  nullptr},
        LabelCase{"TabInTheName", "1\t2\ta\tb\n", {{1.0, 2.0, "a\tb", 1}}, nullptr},
        LabelCase{"Empty", "", {}, nullptr},
        LabelCase{"SpacesForTabs", "1 2 A\n", {}, "line 1: not \"start<TAB>end<TAB>name\""},
        LabelCase{"TwoFields", "1\t2\tA\n3\t4\n", {}, "line 2: not"},
        LabelCase{"NotANumber", "1\tlate\tA\n", {}, "line 1: \"1\" to \"late\" is not a time"},
        LabelCase{"Negative", "-1\t2\tA\n", {}, "line 1:"},
        LabelCase{"TrailingText", "1s\t2\tA\n", {}, "line 1:"},
        LabelCase{"Infinite", "1\tinf\tA\n", {}, "line 1:"},
        LabelCase{"PointLabel", "5\t5\tA\n", {}, "line 1: the label \"A\" ends where or before"},
        LabelCase{"Backwards", "6\t5\tA\n", {}, "ends where or before it begins"},
        LabelCase{"NoName", "1\t2\t\n", {}, "line 1: the label has no name"}),
    [](const ::testing::TestParamInfo<LabelCase>& param) { return param.param.name; });

}  // namespace
