/*
 * Opens pieces through the C library with the tool's own render options, reads them to the end,
 * and renders the same playlist with the tool, so that a test can compare the two value by value.
 * Options travel as flat flag and value pairs: OpenAsRendered turns them into library calls, while
 * ToolRender passes them on unchanged. Failures are reported through gtest, so these helpers
 * belong inside a running test.
 */
#include "LibraryFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "ToolRunner.h"
#include "WavFiles.h"

std::string DemoPlaylist() {
    const char* source = std::getenv("LUSEAMLESS_SOURCE_DIR");
    // A std::string cannot be built from a null pointer, so an unset variable becomes an empty
    // path first.
    return source == nullptr ? std::string() : std::string(source) + "/examples/demo/demo.xml";
}

std::string CopyDemo(const TempFolder& folder) {
    const std::filesystem::path demo = std::filesystem::path(DemoPlaylist()).parent_path();
    for (const char* name : {"demo.xml", "intro.aac", "loop-a.aac", "loop-b.aac", "outro.aac"}) {
        // copy_file without options throws when the target already exists, so a folder takes one
        // copy of the demo.
        std::filesystem::copy_file(demo / name, folder.File(name));
    }
    return folder.File("demo.xml");
}

std::int64_t Units(const std::string& seconds) {
    return static_cast<std::int64_t>(
        std::floor(std::stod(seconds) * static_cast<double>(LUSEAMLESS_UNITS_PER_SECOND)));
}

void OpenAsRendered(Handle& piece, const std::string& playlist,
                    const std::vector<std::string>& options) {
    // ASSERT returns from this function alone; the calling test goes on after a failure here.
    ASSERT_EQ(luseamless_open(playlist.c_str(), piece.Out()), LUSEAMLESS_OK) << piece.Error();
    // Steps over pairs: {"-d", "45", "-s", "30"} is handled at i = 0 and i = 2.
    for (std::size_t i = 0; i + 1 < options.size(); i += 2) {
        const std::int64_t units = Units(options[i + 1]);
        luseamless_status status = LUSEAMLESS_OK;
        if (options[i] == "-d") {
            status = luseamless_set_duration(piece.Get(), units);
        } else if (options[i] == "-f") {
            status = luseamless_set_fade(piece.Get(), units);
        } else {
            ASSERT_EQ(options[i], "-s");
            // The start last: a seek fixes the length and fade.
            ASSERT_EQ(i + 2, options.size());
            status = luseamless_seek_time(piece.Get(), units);
        }
        ASSERT_EQ(status, LUSEAMLESS_OK) << options[i] << ": " << piece.Error();
    }
}

std::uint32_t Channels(luseamless* piece) {
    std::uint32_t channels = 0;
    std::uint32_t rate = 0;
    EXPECT_EQ(luseamless_format(piece, &channels, &rate), LUSEAMLESS_OK);
    return channels;
}

namespace {

template <typename Value, typename Read>
std::vector<Value> ReadWhole(luseamless* piece, std::size_t frames, Read read) {
    const std::uint32_t channels = Channels(piece);
    std::vector<Value> all;
    std::vector<Value> buffer(frames * channels);
    std::size_t count = 0;
    luseamless_status status;
    // The last read with data may be short, so count, not frames, decides how much is kept. The
    // end arrives as a read of its own with no frames.
    while ((status = read(piece, buffer.data(), frames, &count)) == LUSEAMLESS_OK) {
        EXPECT_GT(count, 0u);
        all.insert(all.end(), buffer.begin(), buffer.begin() + count * channels);
    }
    EXPECT_EQ(status, LUSEAMLESS_END) << luseamless_error(piece);
    EXPECT_EQ(count, 0u);
    return all;
}

}  // namespace

std::vector<std::int16_t> ReadAll(luseamless* piece, std::size_t frames) {
    return ReadWhole<std::int16_t>(piece, frames, luseamless_read_s16);
}

std::vector<float> ReadAllFloats(luseamless* piece, std::size_t frames) {
    return ReadWhole<float>(piece, frames, luseamless_read_float);
}

std::vector<std::int16_t> ToolRender(const std::string& playlist,
                                     const std::vector<std::string>& options) {
    TempFolder folder;
    std::vector<std::string> arguments = {"render", playlist, "-o", folder.File("tool.wav"),
                                          "--quiet"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ToolRun run = RunTool(arguments);
    // EXPECT, because a fatal ASSERT does not compile in a function that returns a value.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return ReadWav(folder.File("tool.wav")).values;
}
