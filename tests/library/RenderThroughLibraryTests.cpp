// Every way of reading a piece through the C library gives the values `luseamless render`
// writes, byte for byte.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstring>

#include "ConvertToPcm16.h"
#include "LibraryFixtures.h"
#include "ToolRunner.h"

namespace {

// The name ends up in the generated test name, so it must be unique and made of letters, digits
// and underscores. The same options go to the tool and to the library.
struct RenderCase {
    const char* name;
    std::vector<std::string> options;  // render's, in the order OpenAsRendered takes them
};

// Lengths and fades that end inside a block and inside a frame, with and without a start.
const RenderCase kRenderCases[] = {
    {"default", {}},
    {"sixty_seconds", {"-d", "60", "-f", "5"}},
    {"from_thirty", {"-d", "45", "-f", "0", "-s", "30"}},
    {"mid_block", {"-f", "2.5", "-s", "12.345"}},
    {"odd_length", {"-d", "33.3333", "-f", "1.5"}},
};

// gtest finds this by argument-dependent lookup, so it has to stay in RenderCase's namespace;
// without it a failing case is printed as raw bytes.
void PrintTo(const RenderCase& c, std::ostream* out) {
    *out << c.name;
}

class RenderThroughLibrary : public ::testing::TestWithParam<RenderCase> {};

TEST_P(RenderThroughLibrary, ReadsOfEverySizeGiveTheRender) {
    const std::vector<std::int16_t> expected = ToolRender(DemoPlaylist(), GetParam().options);
    // Two empty vectors would compare equal, so an empty render is ruled out before any
    // comparison.
    ASSERT_FALSE(expected.empty());
    // One frame at a time, sizes that straddle the pin's blocks, and the whole piece at once.
    for (std::size_t frames : {std::size_t{1}, std::size_t{1000}, std::size_t{4099},
                               static_cast<std::size_t>(expected.size())}) {
        // A fresh handle for each size, since reading to the end uses up the position. The last
        // size counts values, not frames, so for a stereo piece it asks for twice the frames there
        // are.
        Handle piece;
        OpenAsRendered(piece, DemoPlaylist(), GetParam().options);
        const std::vector<std::int16_t> read = ReadAll(piece.Get(), frames);
        EXPECT_TRUE(read == expected) << frames << " frames a read: " << read.size() << " values";
    }
}

// Runs the float output through ConvertToPcm16 and expects the tool's 16-bit values, so a
// difference in the float path shows even where it is one step of one sample.
TEST_P(RenderThroughLibrary, FloatsAreTheValuesBeforeTheirConversion) {
    const std::vector<std::int16_t> expected = ToolRender(DemoPlaylist(), GetParam().options);
    Handle piece;
    OpenAsRendered(piece, DemoPlaylist(), GetParam().options);
    const std::vector<float> floats = ReadAllFloats(piece.Get(), 3000);
    ASSERT_EQ(floats.size(), expected.size());
    std::vector<std::int16_t> converted(floats.size());
    // The count is in values, both channels together, not in frames.
    ConvertToPcm16(floats.data(), static_cast<std::int32_t>(floats.size()), converted.data());
    EXPECT_TRUE(converted == expected);
}

// Both read functions must advance one shared position: a 16-bit read has to continue exactly
// where the float read before it stopped, or the joined values drift from the render.
TEST_P(RenderThroughLibrary, ReadsOfBothKindsFollowOneAnother) {
    const std::vector<std::int16_t> expected = ToolRender(DemoPlaylist(), GetParam().options);
    Handle piece;
    OpenAsRendered(piece, DemoPlaylist(), GetParam().options);
    const std::uint32_t channels = Channels(piece.Get());
    std::vector<std::int16_t> read;
    std::vector<std::int16_t> values(5000 * channels);
    std::vector<float> floats(5000 * channels);
    std::size_t count = 0;
    for (std::size_t i = 0;; ++i) {
        // The remainder is taken before the 1 is added, so sizes run from 1 to 5000 and fit the
        // buffers: 1, 618, 1235 and so on, and 554 at i = 9, after the first wrap.
        const std::size_t frames = 1 + i * 617 % 5000;
        luseamless_status status;
        if (i % 2 == 0) {
            status = luseamless_read_s16(piece.Get(), values.data(), frames, &count);
        } else {
            status = luseamless_read_float(piece.Get(), floats.data(), frames, &count);
            // This runs before the status is checked, so a float read that meets the end must
            // leave count at 0 for nothing to be converted.
            ConvertToPcm16(floats.data(), static_cast<std::int32_t>(count * channels),
                           values.data());
        }
        if (status != LUSEAMLESS_OK) {
            ASSERT_EQ(status, LUSEAMLESS_END) << piece.Error();
            break;
        }
        read.insert(read.end(), values.begin(), values.begin() + count * channels);
    }
    EXPECT_TRUE(read == expected);
}

// The case name closes the full test name, as in
// Demo/RenderThroughLibrary.ReadsOfEverySizeGiveTheRender/mid_block.
INSTANTIATE_TEST_SUITE_P(Demo, RenderThroughLibrary, ::testing::ValuesIn(kRenderCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The values from a position after a seek, time or frame, before or after reading, are those
// of `render --start` there.
TEST(SeekThroughLibrary, EverySeekGivesTheRenderFromThere) {
    const std::string demo = DemoPlaylist();
    // 12.344694 s begins frame 544401 at 44.1 kHz.
    const std::vector<std::int16_t> fromFrame = ToolRender(demo, {"-d", "40", "-s", "12.344694"});
    const std::vector<std::int16_t> whole = ToolRender(demo, {"-d", "40"});
    ASSERT_FALSE(fromFrame.empty());

    Handle byFrame;
    OpenAsRendered(byFrame, demo, {"-d", "40"});
    // The seek comes after the length is set to 40 seconds, so both the seeked piece and the
    // tool's render end, and fade, at the same place.
    ASSERT_EQ(luseamless_seek_frame(byFrame.Get(), 544401), LUSEAMLESS_OK) << byFrame.Error();
    std::int64_t frame = 0;
    std::int64_t time = 0;
    ASSERT_EQ(luseamless_position(byFrame.Get(), &frame, &time), LUSEAMLESS_OK);
    EXPECT_EQ(frame, 544401);
    // 544401 / 44100 s is 123446938.78 units, which rounds up to 123446939.
    EXPECT_EQ(time, 123446939);  // the frame's time rounded to the unit
    EXPECT_TRUE(ReadAll(byFrame.Get(), 4096) == fromFrame);

    // Back to the beginning after reading, and forward to the same frame again.
    Handle back;
    OpenAsRendered(back, demo, {"-d", "40"});
    std::vector<std::int16_t> some(1000 * 2);
    std::size_t count = 0;
    ASSERT_EQ(luseamless_read_s16(back.Get(), some.data(), 1000, &count), LUSEAMLESS_OK);
    // The 1000 frames read above must leave no trace: after the seek the piece has to sound as if
    // freshly opened.
    ASSERT_EQ(luseamless_seek_time(back.Get(), 0), LUSEAMLESS_OK);
    EXPECT_TRUE(ReadAll(back.Get(), 4096) == whole);
    // The handle has just been read to its end, so this also shows that a seek brings it back from
    // there.
    ASSERT_EQ(luseamless_seek_time(back.Get(), Units("12.344694")), LUSEAMLESS_OK);
    EXPECT_TRUE(ReadAll(back.Get(), 777) == fromFrame);
    ASSERT_EQ(luseamless_position(back.Get(), &frame, &time), LUSEAMLESS_OK);
    // After a full read the position equals the length in frames, 1764000, even though the reading
    // began in the middle.
    EXPECT_EQ(frame, 40 * 44100);

    // The end itself: nothing to read, and the position stays there.
    ASSERT_EQ(luseamless_seek_frame(back.Get(), 40 * 44100), LUSEAMLESS_OK);
    EXPECT_EQ(luseamless_read_s16(back.Get(), some.data(), 1000, &count), LUSEAMLESS_END);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(luseamless_seek_time(back.Get(), Units("40")), LUSEAMLESS_OK);
    // The 2000 16-bit values take as much room as 1000 floats, which is 500 stereo frames, so the
    // buffer holds just what is asked for.
    EXPECT_EQ(luseamless_read_float(back.Get(), reinterpret_cast<float*>(some.data()), 500, &count),
              LUSEAMLESS_END);
}

TEST(PieceThroughLibrary, FormatLengthAndPositionAreTheStreams) {
    Handle piece;
    OpenAsRendered(piece, DemoPlaylist(), {"-d", "33.3333"});
    std::uint32_t channels = 0;
    std::uint32_t rate = 0;
    ASSERT_EQ(luseamless_format(piece.Get(), &channels, &rate), LUSEAMLESS_OK);
    EXPECT_EQ(channels, 2u);
    EXPECT_EQ(rate, 44100u);
    std::int64_t frames = 0;
    std::int64_t time = 0;
    ASSERT_EQ(luseamless_length(piece.Get(), &frames, &time), LUSEAMLESS_OK);
    EXPECT_EQ(time, 333333000);
    // 33.3333 * 44100 is 1469998.53, and the part of a frame is dropped.
    EXPECT_EQ(frames, 1469998);  // begun by 33.3333 s
    std::vector<std::int16_t> values(1234 * 2);
    std::size_t count = 0;
    ASSERT_EQ(luseamless_read_s16(piece.Get(), values.data(), 1234, &count), LUSEAMLESS_OK);
    std::int64_t frame = 0;
    ASSERT_EQ(luseamless_position(piece.Get(), &frame, &time), LUSEAMLESS_OK);
    EXPECT_EQ(frame, 1234);
    // 1234 / 44100 s is 279818.59 units, rounded to the nearest; the length in frames above is
    // rounded down instead.
    EXPECT_EQ(time, 279819);
    // ReadAll goes on from frame 1234, so it must return the rest and not the whole piece. Halving
    // turns stereo values into frames.
    EXPECT_EQ(static_cast<std::int64_t>(ReadAll(piece.Get(), 4096).size() / 2), frames - 1234);
}

// Compares the library's entries with the tool's JSON one by one and in order, for a short, a
// middling and a long piece.
TEST(PieceThroughLibrary, ArrangementIsTheToolsArrangement) {
    for (const char* seconds : {"60", "7.3", "600"}) {
        const ToolRun run = RunTool({"arrange", DemoPlaylist(), "-d", seconds, "--json"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const nlohmann::json expected = nlohmann::json::parse(run.out).at("entries");
        Handle piece;
        OpenAsRendered(piece, DemoPlaylist(), {"-d", seconds});
        std::size_t count = 0;
        ASSERT_EQ(luseamless_entry_count(piece.Get(), &count), LUSEAMLESS_OK);
        // Fatal, because the loop below indexes the JSON array by the library's count, and
        // indexing a const array past its end is undefined.
        ASSERT_EQ(count, expected.size()) << seconds;
        for (std::size_t i = 0; i < count; ++i) {
            luseamless_entry entry{};
            ASSERT_EQ(luseamless_entry_at(piece.Get(), i, &entry), LUSEAMLESS_OK);
            EXPECT_EQ(entry.sample_id, expected[i].at("sampleId").get<int>());
            EXPECT_EQ(entry.start, expected[i].at("start").get<std::int64_t>());
            EXPECT_EQ(entry.duration, expected[i].at("duration").get<std::int64_t>());
            // Wrapped in a std::string so that the text is compared and not the pointer.
            EXPECT_EQ(std::string(entry.file), expected[i].at("file").get<std::string>());
        }
    }
}

TEST(PieceThroughLibrary, MetaInformationIsThePlaylists) {
    const ToolRun run = RunTool({"info", DemoPlaylist(), "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json expected = nlohmann::json::parse(run.out).at("meta");
    Handle piece;
    OpenAsRendered(piece, DemoPlaylist(), {});
    std::size_t count = 0;
    ASSERT_EQ(luseamless_meta_count(piece.Get(), &count), LUSEAMLESS_OK);
    ASSERT_EQ(count, expected.size());
    for (std::size_t i = 0; i < count; ++i) {
        const char* name = nullptr;
        const char* value = nullptr;
        ASSERT_EQ(luseamless_meta_at(piece.Get(), i, &name, &value), LUSEAMLESS_OK);
        // Looked up by name, not by index: a JSON object parsed by nlohmann::json is sorted by
        // key, so its order need not be the library's.
        EXPECT_EQ(std::string(value), expected.at(name).get<std::string>()) << name;
        const char* found = nullptr;
        ASSERT_EQ(luseamless_meta(piece.Get(), name, &found), LUSEAMLESS_OK);
        // Both sides are const char*, so this compares addresses: the lookup by name must hand out
        // the same string as the lookup by index.
        EXPECT_EQ(found, value);
    }
    const char* title = nullptr;
    ASSERT_EQ(luseamless_meta(piece.Get(), "Title", &title), LUSEAMLESS_OK);
    EXPECT_STREQ(title, "Loop Garden");
    EXPECT_EQ(luseamless_meta(piece.Get(), "Composer", &title), LUSEAMLESS_NOT_FOUND);
    // The failed lookup must leave the output pointer alone, so it still holds the title from the
    // call before.
    EXPECT_STREQ(title, "Loop Garden");
}

// The first check ties the linked library to the header this test was compiled with; the second
// ties the header's version string to its three numbers.
TEST(LibraryVersion, IsTheHeadersInItsParts) {
    EXPECT_STREQ(luseamless_version(), LUSEAMLESS_VERSION);
    EXPECT_EQ(std::to_string(LUSEAMLESS_VERSION_MAJOR) + "." +
                  std::to_string(LUSEAMLESS_VERSION_MINOR) + "." +
                  std::to_string(LUSEAMLESS_VERSION_PATCH),
              LUSEAMLESS_VERSION);
}

}  // namespace
