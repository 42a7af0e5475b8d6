/*
 * Cuts a synthetic track into intro, loops and outro with the command-line tool and checks that
 * the pieces join up again as the track sounded. The main test renders the resulting playlist,
 * builds the ideal piece from the same cuts of the track and measures the SNR around each seam,
 * then repeats this with files encoded without their surroundings. The other tests pin the
 * playlist text and the summary, the messages for broken label files, and the equality in bytes of
 * three ways to make one sample. Positions are frames, with an exclusive end, and are multiplied
 * by the channel count when they index interleaved values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ReferenceTime.h"
#include "SignalMeasures.h"
#include "TempFolder.h"
#include "ToolRunner.h"
#include "WavFiles.h"

namespace {

constexpr unsigned kRate = 44100;
constexpr unsigned kChannels = 2;
constexpr std::int64_t kSeamHalfWindow = 1024;
// The seam window covers 1024 frames on either side; starting at 2048 keeps the middles clear of
// it and of the frames next to it.
constexpr std::int64_t kEdge = 2048;  // what a seam window reaches into a file

// A quiet chord (-40 dBFS at its peak) struck every second and decaying, so that every cut falls
// into a decay: what encoding a file alone does to its last frames stands out there.
std::vector<float> DecayingTone(std::int64_t frames) {
    const double twoPi = 2.0 * std::acos(-1.0);
    std::vector<float> samples;
    for (std::int64_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double sinceStrike = std::fmod(t, 1.0);
        // Each strike starts at 0.01 and has fallen to about 0.00135, a factor of e^-2, when the
        // next one comes.
        const double envelope = 0.01 * std::exp(-sinceStrike / 0.5);
        // The sine runs on the track's time, not on the time since the strike, so its phase goes
        // on through each strike and only the envelope jumps. The channels differ in pitch and
        // phase, which lets a swap of the two show up as error.
        samples.push_back(static_cast<float>(envelope * std::sin(twoPi * 261.63 * t)));
        samples.push_back(static_cast<float>(envelope * std::sin(twoPi * 329.63 * t + 1.0)));
    }
    return samples;
}

// Intro, loops A and B, a gap, the outro: none at a frame boundary, all inside a decay.
struct Cut {
    const char* name;
    std::int64_t begin;
    // Exclusive: the intro ends at 27001, the very frame at which loop A begins.
    std::int64_t end;
};
constexpr Cut kIntro{"intro", 0, 27001};
constexpr Cut kLoopA{"A", 27001, 73333};
constexpr Cut kLoopB{"B", 73333, 121111};
// The 18889 frames from 121111 to 140000 belong to no segment, so at the seam from B to the outro
// the track itself does not run on.
constexpr Cut kOutro{"outro", 140000, 170000};
// Four seconds at 44.1 kHz, which leaves 6400 frames after the outro.
constexpr std::int64_t kTrackFrames = 176400;

// The f marks a count of frames rather than seconds: loop A becomes "27001f:73333f".
std::string Range(const Cut& c) {
    return std::to_string(c.begin) + "f:" + std::to_string(c.end) + "f";
}

std::vector<float> Between(const std::vector<float>& track, std::int64_t begin, std::int64_t end) {
    // Frames become value indexes here: loop A starts at value 54002. The range must lie inside
    // the track, as nothing checks it.
    return {track.begin() + begin * kChannels, track.begin() + end * kChannels};
}

struct PieceQuality {
    std::int64_t frames = 0;
    // Lies outside the 16 frames searched, so a piece that was not measured cannot pass for one
    // with lag 0.
    int lag = 99;
    std::vector<double> seams;    // intro→A, A→B, B→A, A→B, B→outro
    std::vector<double> middles;  // of the file before and after each seam, the lower
};

// The playlist played as intro A B A B outro, without fade, against the track's own segments.
PieceQuality PlayAndMeasure(const std::string& playlist, const std::vector<float>& track,
                            const TempFolder& folder) {
    // The piece has 245221 frames, and its parts start at 0, 27001, 73333, 121111, 167443 and
    // 215221.
    const std::vector<Cut> order = {kIntro, kLoopA, kLoopB, kLoopA, kLoopB, kOutro};
    std::vector<float> ideal;
    std::vector<std::int64_t> starts;
    for (const Cut& c : order) {
        starts.push_back(static_cast<std::int64_t>(ideal.size() / kChannels));
        const std::vector<float> part = Between(track, c.begin, c.end);
        ideal.insert(ideal.end(), part.begin(), part.end());
    }
    const auto frames = static_cast<std::int64_t>(ideal.size() / kChannels);
    // The end of the piece closes the list, so that the last part has a following start like the
    // others.
    starts.push_back(frames);
    // Exactly the files' lengths: a longer piece fits in another A B before the outro.
    const ToolRun info = RunTool({"info", playlist, "--json"});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    std::int64_t units = 0;
    const nlohmann::json facts = nlohmann::json::parse(info.out);
    for (const nlohmann::json& sample : facts.at("samples")) {
        const std::int64_t d = sample.at("duration").get<std::int64_t>();
        const std::string file = sample.at("file").get<std::string>();
        // The loops are heard twice in this order, the intro and the outro once. Summing the
        // durations that the tool reports, rather than converting the frame total, takes in the
        // rounding of each file's length.
        units += file == "A.aac" || file == "B.aac" ? 2 * d : d;
    }
    char duration[32];
    // Seven decimals write a count of 100 ns units without loss, so the tool gets back the very
    // sum made here.
    std::snprintf(duration, sizeof(duration), "%.7f", ReferenceTimeToSeconds(units));
    const ToolRun render =
        RunTool({"render", playlist, "-o", folder.File("out.wav"), "-d", duration, "-f", "0"});
    EXPECT_EQ(render.exitCode, 0) << render.err;
    const Wav out = ReadWav(folder.File("out.wav"));
    PieceQuality q;
    q.frames = out.Frames();
    // A length in 100 ns units may hold the outro's last frame only in part.
    if (q.frames != units * kRate / kUnitsPerSecond || frames - q.frames > 1) {
        // The seams stay empty, which the callers catch by asserting on their number. With a wrong
        // length the windows below would sit at the wrong places and their figures would mean
        // nothing.
        return q;
    }
    // Drops the last ideal frame if the piece came out one short, so that both signals end
    // together.
    ideal.resize(static_cast<std::size_t>(q.frames) * kChannels);
    const std::vector<float> played = out.Floats();
    q.lag = BestLag(played, ideal, kChannels, 16, frames - 16, 16);
    // Takes frames and hands SnrDb value indexes; positions in the played piece and in the ideal
    // are the same.
    auto snr = [&](std::int64_t begin, std::int64_t end) {
        return SnrDb(played, ideal, static_cast<std::size_t>(begin * kChannels),
                     static_cast<std::size_t>(end * kChannels));
    };
    // The first entry of starts is the beginning of the piece and the last its end, so the seven
    // entries give five seams.
    for (std::size_t k = 1; k + 1 < starts.size(); ++k) {
        q.seams.push_back(snr(starts[k] - kSeamHalfWindow, starts[k] + kSeamHalfWindow));
        // The middles show what the codec manages away from any joint. The lower of the two
        // neighbours is kept, as a seam can hardly be asked to beat the poorer file it touches.
        q.middles.push_back(std::min(snr(starts[k - 1] + kEdge, starts[k] - kEdge),
                                     snr(starts[k] + kEdge, starts[k + 1] - kEdge)));
    }
    return q;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two sets of files from the same cuts go through the same playlist and the same measurement, so
// the difference at the seams comes from how the files were encoded.
TEST(SplitTest, SeamsSoundAsTheTrackAndBetterThanFilesEncodedAlone) {
    TempFolder folder;
    const std::vector<float> track = DecayingTone(kTrackFrames);
    WriteFloatWav(folder.File("track.wav"), track, kChannels, kRate);
    const ToolRun split = RunTool({"split", folder.File("track.wav"), "-o", folder.File("piece"),
                                   "--intro", Range(kIntro), "--loop", "A=" + Range(kLoopA),
                                   "--loop", "B=" + Range(kLoopB), "--outro", Range(kOutro)});
    ASSERT_EQ(split.exitCode, 0) << split.out << split.err;
    const std::string playlist = folder.File("piece/playlist.xml");
    const PieceQuality cut = PlayAndMeasure(playlist, track, folder);
    // Fatal, because the loop and the minimum below need seams to look at; the frame count in the
    // message tells whether the length was the cause.
    ASSERT_EQ(cut.seams.size(), 5u) << "played " << cut.frames << " frames";
    EXPECT_EQ(cut.lag, 0);

    // The same cuts, each encoded alone from a file of its own, under the same playlist.
    std::filesystem::create_directory(folder.File("alone"));
    // The output names have to match those in the playlist, which is copied next to them
    // afterwards and finds its samples by plain file name.
    for (const Cut& c : {kIntro, kLoopA, kLoopB, kOutro}) {
        const std::string wav = folder.File(std::string(c.name) + ".wav");
        WriteFloatWav(wav, Between(track, c.begin, c.end), kChannels, kRate);
        const ToolRun made = RunTool(
            {"make-sample", wav, "-o", folder.File("alone/" + std::string(c.name) + ".aac")});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    std::filesystem::copy_file(playlist, folder.File("alone/playlist.xml"));
    const PieceQuality alone = PlayAndMeasure(folder.File("alone/playlist.xml"), track, folder);
    ASSERT_EQ(alone.seams.size(), cut.seams.size());

    for (std::size_t k = 0; k < cut.seams.size(); ++k) {
        SCOPED_TRACE("seam " + std::to_string(k) + ": " + std::to_string(cut.seams[k]) +
                     " dB, files alone " + std::to_string(alone.seams[k]) + " dB, middles " +
                     std::to_string(cut.middles[k]) + " dB");
        // Three demands on each seam: at most 2 dB below the files around it, at least 30 dB in
        // itself, and 3 dB better than the same seam between files encoded alone.
        EXPECT_GE(cut.seams[k], cut.middles[k] - 2.0);
        EXPECT_GE(cut.seams[k], 30.0);
        EXPECT_GE(cut.seams[k], alone.seams[k] + 3.0);
    }
    // Alone, the worst seam falls far below the files' middles; cut from the track, it does not.
    const double worstAlone = *std::min_element(alone.seams.begin(), alone.seams.end());
    const double worstCut = *std::min_element(cut.seams.begin(), cut.seams.end());
    EXPECT_GE(worstCut, worstAlone + 6.0);
}

// Pins the whole playlist as text, so a change in layout, order or number format shows here. The
// four times come to 30870 frames for the intro, 57330 for the bass line, 30870 for B and 44100
// for the outro.
TEST(SplitTest, WritesThePlaylistOfTheCutsAndSummarizesEveryFile) {
    TempFolder folder;
    const std::vector<float> track = DecayingTone(kTrackFrames);
    // The title holds characters that XML reserves, which must come out escaped in the playlist.
    WriteFloatWav(folder.File("track.wav"), track, kChannels, kRate, "Bells & <Decay>");
    // Seconds and frames; segments out of time order, overlapping and with gaps.
    const std::string labels = folder.Write(
        "labels.txt",
        "2.5\t3.5\tOutro\n0.6\t1.9\tbass line\n\\\t100.0\t2000.0\n0\t0.7\tintro\n1.5\t2.2\tB\n");
    // The space after the comma in the first sequence is dropped, while the one inside the name
    // stays: "B, bass line" becomes 3,2. The label line that begins with a backslash adds no
    // sample.
    const ToolRun split =
        RunTool({"split", folder.File("track.wav"), "-o", folder.File("piece"), "--labels", labels,
                 "--sequence", "B, bass line", "--sequence", "bass line", "--duration", "30",
                 "--fade", "2.5", "--playlist", "cut.xml"});
    ASSERT_EQ(split.exitCode, 0) << split.out << split.err;
    EXPECT_EQ(ReadText(folder.File("piece/cut.xml")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<QuorScalableAudio>\n"
              "  <MetaInfo>\n"
              "    <Title>Bells &amp; &lt;Decay&gt;</Title>\n"
              "    <DefaultDuration>30</DefaultDuration>\n"
              "    <DefaultFadingDuration>2.5</DefaultFadingDuration>\n"
              "  </MetaInfo>\n"
              "  <SampleCollection dir=\".\">\n"
              "    <Intro>1</Intro>\n"
              "    <Outro>4</Outro>\n"
              "    <Sample id=\"1\">intro.aac</Sample>\n"
              "    <Sample id=\"2\">bass line.aac</Sample>\n"
              "    <Sample id=\"3\">B.aac</Sample>\n"
              "    <Sample id=\"4\">outro.aac</Sample>\n"
              "  </SampleCollection>\n"
              "  <SequenceCollection>\n"
              "    <Sequence>3,2</Sequence>\n"
              "    <Sequence>2</Sequence>\n"
              "  </SequenceCollection>\n"
              "</QuorScalableAudio>\n");
    const std::vector<std::string> lines = Lines(split.out);
    ASSERT_EQ(lines.size(), 6u) << split.out;
    // From 0.6 s to 1.9 s is 1.3 s, or 57330 frames.
    EXPECT_NE(lines[2].find("bass line.aac: 57330 frames, 1.300 s"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("SNR"), std::string::npos) << lines[2];
    EXPECT_NE(lines[5].find("cut.xml: 0 errors, 0 warnings"), std::string::npos) << lines[5];

    // The files deliver exactly their cuts, and info counts them in frames.
    const ToolRun info = RunTool({"info", folder.File("piece/cut.xml")});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    for (const char* frames : {"30870 frames  intro.aac", "57330 frames  bass line.aac",
                               "30870 frames  B.aac", "44100 frames  outro.aac"}) {
        EXPECT_NE(info.out.find(frames), std::string::npos) << info.out;
    }
}

// A label file's faults name its line; its loop names are checked as those of --loop.
TEST(SplitTest, BrokenLabelFilesNameTheirLine) {
    TempFolder folder;
    WriteFloatWav(folder.File("track.wav"), DecayingTone(kTrackFrames), kChannels, kRate);
    struct {
        const char* labels;
        const char* message;
    } const cases[] = {
        {"0\t1\tintro\n1\t2\n", "labels.txt: line 2: not \"start<TAB>end<TAB>name\""},
        {"0\t1\tintro\n1\t2\t../up\n2\t3\toutro\n", "labels.txt:2: the loop name \"../up\""},
        {"0\t1\tintro\n1\t2\tA\n2\t9\toutro\n", "labels.txt:3: the range ends at frame 396900"},
        {"1\t2\tA\n2\t3\toutro\n", "no intro"}};
    // Each case overwrites labels.txt and shares the output folder. The track is real because the
    // third case needs its length: 9 s is frame 396900, past the end at 176400. The last fault
    // belongs to the file as a whole, so its message has no line number.
    for (const auto& c : cases) {
        const ToolRun split =
            RunTool({"split", folder.File("track.wav"), "-o", folder.File("piece"), "--labels",
                     folder.Write("labels.txt", c.labels)});
        EXPECT_NE(split.exitCode, 0) << c.labels;
        EXPECT_NE(split.err.find(c.message), std::string::npos) << split.err;
        // The labels must be checked before anything is written; a refused split leaves not even
        // an empty folder.
        EXPECT_FALSE(std::filesystem::exists(folder.File("piece"))) << c.labels;
    }
}

// make-sample --from cuts a file as split does, and --before/--after take the same context from
// files of their own: all three make the same bytes.
TEST(SplitTest, MakeSampleWithContextMakesSplitsFile) {
    TempFolder folder;
    const std::vector<float> track = DecayingTone(kTrackFrames);
    WriteFloatWav(folder.File("track.wav"), track, kChannels, kRate);
    // There is no loop B here, so what follows A is plain track and not another segment. The
    // sample's context therefore comes from the track, whatever else is cut from it.
    const ToolRun split =
        RunTool({"split", folder.File("track.wav"), "-o", folder.File("piece"), "--intro",
                 Range(kIntro), "--loop", "A=" + Range(kLoopA), "--outro", Range(kOutro)});
    ASSERT_EQ(split.exitCode, 0) << split.out << split.err;
    const ToolRun from = RunTool({"make-sample", folder.File("track.wav"), "--from", Range(kLoopA),
                                  "-o", folder.File("from.aac")});
    ASSERT_EQ(from.exitCode, 0) << from.err;
    // The three files split the track at the bounds of A without gap or overlap, so before, A and
    // after give the same surroundings as the track itself.
    WriteFloatWav(folder.File("before.wav"), Between(track, 0, kLoopA.begin), kChannels, kRate);
    WriteFloatWav(folder.File("A.wav"), Between(track, kLoopA.begin, kLoopA.end), kChannels, kRate);
    WriteFloatWav(folder.File("after.wav"), Between(track, kLoopA.end, kTrackFrames), kChannels,
                  kRate);
    const ToolRun files =
        RunTool({"make-sample", folder.File("A.wav"), "--before", folder.File("before.wav"),
                 "--after", folder.File("after.wav"), "-o", folder.File("files.aac")});
    ASSERT_EQ(files.exitCode, 0) << files.err;
    const std::string made = ReadText(folder.File("piece/A.aac"));
    // ReadText gives an empty string for a missing file, and three missing files would otherwise
    // count as equal.
    ASSERT_FALSE(made.empty());
    EXPECT_TRUE(ReadText(folder.File("from.aac")) == made);
    EXPECT_TRUE(ReadText(folder.File("files.aac")) == made);
}

}  // namespace
