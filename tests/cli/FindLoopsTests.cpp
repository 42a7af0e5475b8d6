/*
 * Generates tracks whose loop points are known to the frame, writes them as stereo WAV files and
 * runs the tool on them. The loop that find-loops reports, in text or JSON, is compared with the
 * generated one; the labels, picture or tags it writes are then read by split, cairo or a second
 * find-loops. White noise serves as the track without a loop. The tag test also needs a shell that
 * can start ffmpeg.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "TestTracks.h"
#include "ToolRunner.h"
#include "WavFiles.h"

namespace {

// The mono track in both channels, the right one a little quieter.
std::vector<float> Stereo(const std::vector<float>& mono) {
    // Values are interleaved left, right, so n mono samples become n frames and 2n values, and
    // positions in the mono track stay valid as frame positions in the file.
    std::vector<float> out;
    out.reserve(2 * mono.size());
    for (float v : mono) {
        out.push_back(v);
        out.push_back(0.8f * v);
    }
    return out;
}

std::string WriteTrack(const TempFolder& folder, const std::string& name,
                       const std::vector<float>& mono) {
    const std::string path = folder.File(name);
    WriteFloatWav(path, Stereo(mono), 2, music::kRate);
    return path;
}

// The first value is the tempo, which the JSON report has to match to within 0.5. kWithEnding
// leaves the kind of ending to its default; kCutOff asks for a cut, so no outro may be found in
// it.
const music::RepeatPlan kWithEnding{113.0, 9.5, 37, 8, 3, 3};
const music::RepeatPlan kCutOff{120.0, 8.0, 101, 8, 3, 5, music::Ending::Cut};

// Exceptions are off, so output that is no JSON gives a discarded value, for which is_object() is
// false; a test can then still print what the tool wrote.
nlohmann::json Json(const ToolRun& run) {
    return nlohmann::json::parse(run.out, nullptr, false);
}

// A file that cannot be opened reads as an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FindLoops, ListsTheRepeatWithItsOutro) {
    TempFolder folder;
    const music::RepeatedTrack t = music::Repeated(kWithEnding);
    const std::string track = WriteTrack(folder, "track.wav", t.samples);

    const ToolRun text = RunTool({"find-loops", track});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("no loop tags"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("1. " + std::to_string(t.loopStart) + "f to " +
                            std::to_string(t.loopEnd) + "f"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("   outro " + std::to_string(t.outroStart) + "f"), std::string::npos)
        << text.out;

    const ToolRun json = RunTool({"find-loops", track, "--json", "--top", "3"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const nlohmann::json report = Json(json);
    ASSERT_TRUE(report.is_object()) << json.out;
    EXPECT_EQ(report["rate"], music::kRate);
    // t.samples is mono, so its size is the number of frames in the stereo file.
    EXPECT_EQ(report["frames"], static_cast<std::int64_t>(t.samples.size()));
    EXPECT_NEAR(report["tempo"].get<double>(), 113.0, 0.5);
    EXPECT_EQ(report["end"], "ending");
    ASSERT_GE(report["candidates"].size(), 1u);
    // The count given to --top is an upper bound: fewer than three candidates will do, but not
    // none.
    EXPECT_LE(report["candidates"].size(), 3u);
    const nlohmann::json& best = report["candidates"][0];
    EXPECT_EQ(best["loopStart"], t.loopStart);
    EXPECT_EQ(best["loopEnd"], t.loopEnd);
    EXPECT_GE(best["score"].get<double>(), 30.0);
    EXPECT_EQ(best["outroStart"], t.outroStart);
    EXPECT_EQ(best["outroEnd"], static_cast<std::int64_t>(t.samples.size()));
    for (const char* part : {"match", "spectral", "loudness", "harmony", "beat", "repetition"}) {
        EXPECT_TRUE(best["parts"].contains(part)) << part;
    }
}

TEST(FindLoops, SaysWhenThereIsNoUsableLoop) {
    TempFolder folder;
    const std::string noise =
        WriteTrack(folder, "noise.wav", music::WhiteNoise(20 * music::kRate, 3));
    const ToolRun text = RunTool({"find-loops", noise, "--labels", folder.File("labels.txt")});
    // A track without a loop gives exit status 1 and may leave no label file behind. With --json
    // the status is the same, but the report is still printed, with usable false and an empty
    // candidate list.
    EXPECT_EQ(text.exitCode, 1);
    EXPECT_NE(text.err.find("no usable loop"), std::string::npos) << text.err;
    EXPECT_FALSE(std::filesystem::exists(folder.File("labels.txt")));
    const ToolRun json = RunTool({"find-loops", noise, "--json"});
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_EQ(Json(json)["usable"], false);
    EXPECT_TRUE(Json(json)["candidates"].empty());

    // split --auto depends on finding a loop too, so it has to give up with the same message.
    const ToolRun split = RunTool({"split", noise, "-o", folder.File("piece"), "--auto"});
    EXPECT_EQ(split.exitCode, 1);
    EXPECT_NE(split.err.find("no usable loop"), std::string::npos) << split.err;
}

// The label track of the best loop is what split --labels cuts: with the track's ending as the
// outro, and without one for a track that is cut off, whose playlist then ends in the loop.
TEST(FindLoops, LabelsAreSplitIntoAPlaylist) {
    for (const music::RepeatPlan& plan : {kWithEnding, kCutOff}) {
        const bool ending = plan.ending == music::Ending::Chord;
        SCOPED_TRACE(ending ? "ending" : "cut off");
        TempFolder folder;
        const music::RepeatedTrack t = music::Repeated(plan);
        const std::string track = WriteTrack(folder, "track.wav", t.samples);
        const std::string labels = folder.File("labels.txt");
        ASSERT_EQ(RunTool({"find-loops", track, "--labels", labels}).exitCode, 0);
        // Both sides are booleans: the label file mentions an outro exactly when the track has an
        // ending.
        EXPECT_EQ(ReadText(labels).find("outro") != std::string::npos, ending) << ReadText(labels);

        const ToolRun split =
            RunTool({"split", track, "-o", folder.File("piece"), "--labels", labels});
        ASSERT_EQ(split.exitCode, 0) << split.out << split.err;
        // The expected count is the exact distance between the loop points, not rounded up to
        // whole AAC frames of 1024 samples.
        const std::string loop = "loop.aac: " + std::to_string(t.loopEnd - t.loopStart) + " frames";
        EXPECT_NE(split.out.find(loop), std::string::npos) << split.out;
        EXPECT_NE(split.out.find("from " + std::to_string(t.loopStart) + "f to " +
                                 std::to_string(t.loopEnd) + "f of the track"),
                  std::string::npos)
            << split.out;
        const std::string playlist = ReadText(folder.File("piece/playlist.xml"));
        // Ids in time order: intro 1, loop 2, outro 3; without an outro the loop ends the piece.
        EXPECT_NE(playlist.find(ending ? "<Outro>3</Outro>" : "<Outro>2</Outro>"),
                  std::string::npos)
            << playlist;

        const ToolRun automatic = RunTool({"split", track, "-o", folder.File("auto"), "--auto"});
        ASSERT_EQ(automatic.exitCode, 0) << automatic.out << automatic.err;
        EXPECT_NE(automatic.out.find("the best loop found: " + std::to_string(t.loopStart) + "f"),
                  std::string::npos)
            << automatic.out;
        // Both routes have to give the same text, so the playlist cannot depend on the name of its
        // output folder or on whether the loop came from labels or from the search.
        EXPECT_EQ(ReadText(folder.File("auto/playlist.xml")), playlist);
    }
}

TEST(FindLoops, DrawsThePicture) {
    TempFolder folder;
    const std::string track = WriteTrack(folder, "track.wav", music::Repeated(kWithEnding).samples);
    const std::string png = folder.File("loops.png");
    ASSERT_EQ(RunTool({"find-loops", track, "--plot", png, "--top", "3"}).exitCode, 0);
    cairo_surface_t* picture = cairo_image_surface_create_from_png(png.c_str());
    // For a file it cannot read, cairo returns an error surface and not null, so the status is
    // what has to be checked.
    ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(picture), 1600);
    EXPECT_GT(cairo_image_surface_get_height(picture), 300);
    cairo_surface_destroy(picture);

    const ToolRun wrong = RunTool({"find-loops", track, "--plot", folder.File("loops.gif")});
    // The extension selects the format, and an unsupported one is a usage error with status 2,
    // unlike the 1 for a track without a loop.
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_NE(wrong.err.find("end the name in .png or .svg"), std::string::npos) << wrong.err;
}

TEST(FindLoops, RefusesUnusableRanges) {
    TempFolder folder;
    const std::string track = WriteTrack(folder, "track.wav", music::WhiteNoise(music::kRate, 1));
    // Spelling out the type of the first list lets the bare braces after it be taken as the same
    // type. The cases are a candidate count of zero, a shortest loop of zero and a shortest loop
    // above the longest.
    for (const std::vector<std::string>& options : {std::vector<std::string>{"--top", "0"},
                                                    {"--min-loop", "0"},
                                                    {"--min-loop", "5", "--max-loop", "4"}}) {
        std::vector<std::string> arguments{"find-loops", track};
        arguments.insert(arguments.end(), options.begin(), options.end());
        EXPECT_EQ(RunTool(arguments).exitCode, 2) << options[0];
    }
}

// Loop points that files carry: written by ffmpeg as Vorbis comments into Ogg Vorbis, Opus (at
// 48 kHz) and FLAC in each spelling, found by find-loops and cut by split --auto; find-loops
// --write-tags writes them (a smpl chunk into WAV) and leaves the audio as it was.
struct TagCase {
    const char* extension;
    const char* codec;
    unsigned rate;
    std::vector<std::string> tags;  // KEY=value for LOOPSTART s, LOOPEND or LOOPLENGTH
};

// The hours are fixed at 00, which suits tracks under an hour. For example, 4584000 frames at
// 48000 Hz are 95.5 s and give 00:01:35.500. Rounding to milliseconds loses the exact frame, so
// tags in this form are compared with some slack.
std::string Seconds(std::int64_t frames, unsigned rate) {
    const double s = static_cast<double>(frames) / rate;
    char text[32];
    std::snprintf(text, sizeof(text), "00:%02d:%06.3f", static_cast<int>(s) / 60,
                  std::fmod(s, 60.0));
    return text;
}

TEST(LoopTags, AreFoundAndWritten) {
    TempFolder folder;
    const music::RepeatedTrack t = music::Repeated(kWithEnding);
    const std::string source = WriteTrack(folder, "source.wav", t.samples);
    const std::string start = std::to_string(t.loopStart);
    const std::string end = std::to_string(t.loopEnd);
    const std::string length = std::to_string(t.loopEnd - t.loopStart);
    // The Opus row has tags of its own, because positions counted at kRate would not fit a file
    // resampled to 48 kHz: start 96000 plus length 240000 gives the end 336000, which is 2 s to 7
    // s.
    const std::vector<TagCase> cases{
        {"ogg", "libvorbis", music::kRate, {"LOOPSTART=" + start, "LOOPLENGTH=" + length}},
        {"flac", "flac", music::kRate, {"LOOP_START=" + start, "LOOP_END=" + end}},
        {"flac",
         "flac",
         music::kRate,
         {"LOOPSTART=" + Seconds(t.loopStart, music::kRate),
          "LOOPEND=" + Seconds(t.loopEnd, music::kRate)}},
        {"opus", "libopus", 48000, {"LOOPSTART=96000", "LOOPLENGTH=240000"}}};
    int n = 0;
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.tags[0]);
        // The number keeps the two FLAC cases from sharing a file and also names the folder that
        // split writes below.
        const std::string tagged = folder.File("tagged" + std::to_string(++n) + "." + c.extension);
        // The single quotes keep the shell from splitting paths and tags, and -nostdin keeps
        // ffmpeg from reading the test's input.
        std::string command = "ffmpeg -nostdin -v error -y -i '" + source + "' -ar " +
                              std::to_string(c.rate) + " -c:a " + c.codec;
        for (const std::string& tag : c.tags) {
            command += " -metadata '" + tag + "'";
        }
        ASSERT_EQ(std::system((command + " '" + tagged + "'").c_str()), 0) << command;
        const std::int64_t expectedStart = c.rate == music::kRate ? t.loopStart : 96000;
        const std::int64_t expectedEnd = c.rate == music::kRate ? t.loopEnd : 336000;

        const nlohmann::json report = Json(RunTool({"find-loops", tagged, "--json"}));
        ASSERT_TRUE(report["tags"].is_object()) << report.dump();
        // Times in milliseconds come back to within half a millisecond.
        const std::int64_t slack = c.tags[0].find(':') != std::string::npos ? c.rate / 1000 : 0;
        // A colon marks a tag written as a time, whose slack is one millisecond in frames, rate /
        // 1000; tags given in frames have to come back exactly.
        EXPECT_NEAR(report["tags"]["loopStart"].get<double>(), expectedStart, slack);
        EXPECT_NEAR(report["tags"]["loopEnd"].get<double>(), expectedEnd, slack);

        const ToolRun split =
            RunTool({"split", tagged, "-o", folder.File("piece" + std::to_string(n)), "--auto"});
        ASSERT_EQ(split.exitCode, 0) << split.out << split.err;
        // The file's own tags take precedence over a search, and the message has to name them as
        // the source.
        EXPECT_NE(split.out.find("the loop in its LOOPSTART and"), std::string::npos) << split.out;
    }

    // Written anew: the Ogg stream's pages, the FLAC metadata blocks and a WAV smpl chunk.
    for (const char* extension : {"ogg", "flac", "wav"}) {
        SCOPED_TRACE(extension);
        const std::string plain = std::string(extension) == "wav"
                                      ? source
                                      : folder.File(std::string("plain.") + extension);
        if (plain != source) {
            ASSERT_EQ(
                std::system(
                    ("ffmpeg -nostdin -v error -y -i '" + source + "' '" + plain + "'").c_str()),
                0);
        }
        const std::string written = folder.File(std::string("written.") + extension);
        // Tags are written from the best candidate of the same run, so the file read back has to
        // give candidate 0 as its tags.
        const nlohmann::json found =
            Json(RunTool({"find-loops", plain, "--json", "--write-tags", written}));
        ASSERT_FALSE(found["candidates"].empty());
        const nlohmann::json again = Json(RunTool({"find-loops", written, "--json"}));
        ASSERT_TRUE(again["tags"].is_object()) << again.dump();
        EXPECT_EQ(again["tags"]["loopStart"], found["candidates"][0]["loopStart"]);
        EXPECT_EQ(again["tags"]["loopEnd"], found["candidates"][0]["loopEnd"]);
        // Equal decoded values show that the audio was not encoded again, which would change a
        // lossy Ogg stream.
        EXPECT_EQ(ReadWav(written).values, ReadWav(plain).values);
    }
}

}  // namespace
