// The layout of the arrangement's picture: where the painter places every text, for pieces short
// and long, pictures small and large.
#include <gtest/gtest.h>

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "ArrangementPainter.h"
#include "ReferenceTime.h"

namespace {

// cairo's and fontconfig's caches go at the end, as the tool lets them go, so that leak
// checkers see only leaks of ours.
class FontCaches : public ::testing::Environment {
  public:
    // The order matters: cairo's font caches hold fontconfig objects, so they must be released
    // before fontconfig itself shuts down.
    void TearDown() override {
        cairo_debug_reset_static_data();
        FcFini();
    }
};
// The variable exists for its initialiser, which registers the environment before main starts the
// tests. GoogleTest takes ownership of the object and deletes it, so nothing here may.
const ::testing::Environment* const kFontCaches =
    ::testing::AddGlobalTestEnvironment(new FontCaches);

struct PieceCase {
    const char* name;
    PlotSize size;
    double introSeconds;  // then loops of 8 and 6 s in turn, then an outro of 6 s
    double requestedSeconds;
    double fadeSeconds;
};

void PrintTo(const PieceCase& c, std::ostream* os) {
    *os << c.name;
}

// The cast drops any fraction of a unit; the whole seconds used in this file convert exactly.
REFERENCE_TIME Units(double seconds) {
    return static_cast<REFERENCE_TIME>(seconds * static_cast<double>(kUnitsPerSecond));
}

// The demo's kind of arrangement: the intro, loops until the outro reaches the request, the
// outro.
std::vector<ArrangedSample> Entries(const PieceCase& c) {
    std::vector<ArrangedSample> entries{{1, "intro.aac", 0, Units(c.introSeconds)}};
    double end = c.introSeconds;
    // Adds loops while an outro placed now would end before the request. With an intro of 4 s and
    // a request of 20 s, loops take the end to 12 and then 18 s; the outro then reaches 24 s and
    // the loop stops. An intro of 300 s with a request of 2 s gets no loops.
    for (int loop = 0; end + 6 < c.requestedSeconds; ++loop) {
        const double seconds = loop % 2 == 0 ? 8 : 6;
        entries.push_back({static_cast<SampleId>(3 + loop % 2),
                           loop % 2 == 0 ? "loop-a.aac" : "loop-b.aac", Units(end),
                           Units(seconds)});
        end += seconds;
    }
    entries.push_back({2, "outro.aac", Units(end), Units(6)});
    return entries;
}

std::vector<PlacedLabel> PaintedLabels(const PieceCase& c) {
    PlotContent content;
    content.title = "Demo (demo.xml)";
    content.entries = Entries(c);
    content.requested = Units(c.requestedSeconds);
    content.fade = Units(c.fadeSeconds);
    const ArrangedSample& last = content.entries.back();
    const double arranged = ReferenceTimeToSeconds(last.start + last.duration);
    // The time axis must hold whichever is longer, the arranged samples or the request, so that
    // the cut is always on it.
    const PlotLayout layout = LayOutPlot(c.size, std::max(arranged, c.requestedSeconds));
    const std::size_t columns = layout.Columns();
    // One low and one high value per column, all near full scale, so the envelope is tall
    // everywhere. The first member is the time one column covers.
    content.envelope = {layout.span / static_cast<double>(columns),
                        std::vector<float>(columns, -0.9f), std::vector<float>(columns, 0.9f)};

    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, c.size.width, c.size.height);
    cairo_t* cr = cairo_create(surface);
    std::vector<PlacedLabel> labels = PaintArrangement(cr, c.size, layout, content);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return labels;
}

// The comparisons are strict, so labels that only share an edge, one ending at 100 and the next
// starting at 100, do not overlap.
bool Overlap(const PlacedLabel& a, const PlacedLabel& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string Described(const PlacedLabel& label) {
    return "\"" + label.text + "\" [" + std::to_string(label.left) + ", " +
           std::to_string(label.top) + "; " + std::to_string(label.right) + ", " +
           std::to_string(label.bottom) + "]";
}

class ArrangementPainterTest : public ::testing::TestWithParam<PieceCase> {};

TEST_P(ArrangementPainterTest, PlacesEveryLabelInsideThePictureAndNoneOverAnother) {
    const PieceCase& c = GetParam();
    const std::vector<PlacedLabel> labels = PaintedLabels(c);

    // These texts must match the painter's to the character, such as "cut 60.000 s" and "fade 5.0
    // s". The cut must be labelled in every picture, even the most crowded, and the fade exactly
    // when there is one.
    char cut[48];
    std::snprintf(cut, sizeof(cut), "cut %.3f s", c.requestedSeconds);
    char fade[48];
    std::snprintf(fade, sizeof(fade), "fade %.1f s", c.fadeSeconds);
    const auto shown = [&](const std::string& text) {
        return std::any_of(labels.begin(), labels.end(),
                           [&](const PlacedLabel& label) { return label.text == text; });
    };
    EXPECT_TRUE(shown(cut));
    EXPECT_EQ(shown(fade), c.fadeSeconds > 0);

    for (std::size_t i = 0; i < labels.size(); ++i) {
        const PlacedLabel& a = labels[i];
        EXPECT_GE(a.left, 0.0) << Described(a);
        EXPECT_GE(a.top, 0.0) << Described(a);
        EXPECT_LE(a.right, c.size.width) << Described(a);
        EXPECT_LE(a.bottom, c.size.height) << Described(a);
        // Starts after i because overlap is symmetric, so each pair is compared once and no label
        // with itself.
        for (std::size_t j = i + 1; j < labels.size(); ++j) {
            EXPECT_FALSE(Overlap(a, labels[j])) << Described(a) << " and " << Described(labels[j]);
        }
    }
}

// The rows press on the layout from different sides. An hour needs 513 loops, leaving about three
// of 1600 pixels per entry. In five minutes, arranged as 304 s, a fade of 5 s is at most some 26
// pixels wide, far less than its text. A cut at 2 s of 306 s falls about 10 pixels into the axis
// at most, so its label has little room on the left.
INSTANTIATE_TEST_SUITE_P(
    , ArrangementPainterTest,
    ::testing::Values(PieceCase{"DemoSixtySeconds", {1600, 400}, 4, 60, 5},
                      PieceCase{"FiveMinutesFadeBesideTheCut", {1600, 400}, 4, 300, 5},
                      PieceCase{"AnHour", {1600, 400}, 4, 3600, 4},
                      PieceCase{"FiveMinutesSmallestPicture", {400, 200}, 4, 300, 5},
                      PieceCase{"FiveMinutesTallPicture", {1600, 1200}, 4, 300, 5},
                      PieceCase{"FadeLongerThanThePiece", {1600, 400}, 4, 20, 30},
                      PieceCase{"CutEarlyInALongIntro", {1600, 400}, 300, 2, 1},
                      PieceCase{"NoFade", {1600, 400}, 4, 300, 0}),
    [](const ::testing::TestParamInfo<PieceCase>& param) { return param.param.name; });

}  // namespace
