/*
 * Runs the tool's arrange command with a plot file and reads the picture back as pixels. Coloured
 * stretches along a row are taken for the entries' blocks and compared with the entries in the
 * JSON that the same run printed, so picture and text must tell the same arrangement. A second
 * test covers the size option and the choice of SVG by file extension.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CliFixtures.h"
#include "TempFolder.h"
#include "ToolRunner.h"

namespace {

struct Pixel {
    int r, g, b;
    bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b; }
    // Orders by red, then green, then blue, which has no visual meaning but lets a Pixel be the
    // key of a std::map.
    bool operator<(const Pixel& o) const {
        return r != o.r ? r < o.r : g != o.g ? g < o.g : b < o.b;
    }
    // Greys, black and white have nearly equal channels and fail this: (200, 180, 170) spreads by
    // 30 and is no colour, (200, 100, 50) spreads by 150 and is one.
    bool Coloured() const { return std::max({r, g, b}) - std::min({r, g, b}) > 40; }
};

// Owns the cairo surface from construction to destruction, so copying is deleted: two copies would
// destroy it twice. When the file can't be read, cairo hands back an error surface rather than
// null, so Valid must be checked before At is called.
class Picture {
  public:
    explicit Picture(const std::string& path)
        : surface(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Picture() { cairo_surface_destroy(surface); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool Valid() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    int Width() const { return cairo_image_surface_get_width(surface); }
    int Height() const { return cairo_image_surface_get_height(surface); }
    // Both x and y must lie inside the picture; nothing checks them here. Rows are found by the
    // stride, which may be larger than 4 bytes times the width. A pixel is one 32-bit value in the
    // machine's byte order, so shifting works on either order: 0xFF336699 gives red 51, green 102
    // and blue 153.
    Pixel At(int x, int y) const {
        const unsigned char* row =
            cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        std::uint32_t value;
        std::memcpy(&value, row + 4 * x, 4);
        return {static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>(value & 0xFF)};
    }

  private:
    cairo_surface_t* surface;
};

struct ColourRun {
    int from, to;  // pixels [from, to)
    Pixel colour;
};

// Stretches of one saturated colour along row y, at least 3 pixels long.
std::vector<ColourRun> ColourRuns(const Picture& picture, int y) {
    std::vector<ColourRun> runs;
    for (int x = 0; x < picture.Width();) {
        const Pixel p = picture.At(x, y);
        int end = x + 1;
        while (end < picture.Width() && picture.At(end, y) == p) {
            ++end;
        }
        if (p.Coloured() && end - x >= 3) {
            runs.push_back({x, end, p});
        }
        // Goes on after the whole stretch, including those too short or too grey to be kept; end
        // is at least x + 1, so the loop always advances.
        x = end;
    }
    return runs;
}

// The first row near the top with one run per entry: the row through the entries' blocks.
std::vector<ColourRun> BlockRow(const Picture& picture, std::size_t entries) {
    for (int y = 0; y < picture.Height() / 2; ++y) {
        std::vector<ColourRun> runs = ColourRuns(picture, y);
        // Matching the count is not enough, as a few coloured details close together could do that
        // too. In a picture 1600 wide the runs must also spread over more than 800 pixels.
        if (runs.size() == entries && runs.back().to - runs.front().from > picture.Width() / 2) {
            return runs;
        }
    }
    return {};
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ArrangePlotTest, DrawsABlockPerEntryInItsSamplesColourAtItsTimeOverTheEnvelope) {
    TempFolder folder;
    const std::string png = folder.File("demo.png");
    const ToolRun run = RunTool({"arrange", DemoPlaylist(), "-d", "60", "--json", "--plot", png});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const nlohmann::json arranged = nlohmann::json::parse(run.out);
    const nlohmann::json& entries = arranged.at("entries");
    const double total = arranged.at("total").get<double>();

    const Picture picture(png);
    ASSERT_TRUE(picture.Valid());
    EXPECT_EQ(picture.Width(), 1600);
    EXPECT_EQ(picture.Height(), 400);
    const std::vector<ColourRun> blocks = BlockRow(picture, entries.size());
    ASSERT_EQ(blocks.size(), entries.size()) << "no row of the picture shows every entry";

    // Blocks stand where their entries play, on one scale from the first to the last.
    const double left = blocks.front().from;
    // Pixels per 100 ns unit. If the blocks reach from 100 to 1500 and the total is 60 s, an entry
    // starting at 30 s belongs at pixel 800.
    const double pixelsPerUnit = (blocks.back().to - left) / total;
    std::map<int, Pixel> colourOfSample;
    std::map<Pixel, int> sampleOfColour;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const double start = entries[i].at("start").get<double>();
        const double end = start + entries[i].at("duration").get<double>();
        EXPECT_NEAR(blocks[i].from, left + start * pixelsPerUnit, 3.0);
        EXPECT_NEAR(blocks[i].to, left + end * pixelsPerUnit, 3.0);
        // One colour per sample, none shared.
        const int id = entries[i].at("sampleId").get<int>();
        // The call to emplace stores the colour the first time a sample appears and otherwise
        // returns the one stored before, so one line both records and compares. The second map
        // does the same in the other direction and catches two samples sharing a colour.
        EXPECT_TRUE(colourOfSample.emplace(id, blocks[i].colour).first->second == blocks[i].colour);
        EXPECT_EQ(sampleOfColour.emplace(blocks[i].colour, id).first->second, id);

        // The rendered envelope below the block, in a colour.
        bool envelope = false;
        const int x = (blocks[i].from + blocks[i].to) / 2;
        // In a picture 400 high this searches rows 133 to 299 in the column through the block's
        // middle, and one coloured pixel is enough.
        for (int y = picture.Height() / 3; y < picture.Height() * 3 / 4 && !envelope; ++y) {
            envelope = picture.At(x, y).Coloured();
        }
        EXPECT_TRUE(envelope);
    }
    EXPECT_EQ(sampleOfColour.size(), 4u);  // intro, outro and two loops
}

TEST(ArrangePlotTest, TakesItsSizeAndWritesSvgByTheExtension) {
    TempFolder folder;
    const std::string png = folder.File("small.png");
    ASSERT_EQ(
        RunTool({"arrange", DemoPlaylist(), "--plot", png, "--plot-size", "800x300"}).exitCode, 0);
    const Picture picture(png);
    ASSERT_TRUE(picture.Valid());
    EXPECT_EQ(picture.Width(), 800);
    EXPECT_EQ(picture.Height(), 300);

    // The capitals are deliberate input: the extension must be recognised whatever its case.
    const std::string svg = folder.File("demo.SVG");
    const ToolRun run = RunTool({"arrange", DemoPlaylist(), "--plot", svg});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string text = ReadText(svg);
    EXPECT_EQ(text.rfind("<?xml", 0), 0u);
    EXPECT_NE(text.find("<svg"), std::string::npos);
    EXPECT_NE(text.find("width=\"1600px\" height=\"400px\""), std::string::npos);
}

}  // namespace
