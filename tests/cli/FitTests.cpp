/*
 * Renders a generated track to several lengths with fit and judges the audio that comes out. The
 * track's samples are analysed directly, and arrange is run on the playlist that fit kept, with
 * the same length, to learn where the joins lie. At each join that can be heard whole, the
 * rendered audio is scored against the analysis, given the track positions that the join should
 * link. A second test covers noise and a length of zero.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ReferenceTime.h"
#include "SeamScore.h"
#include "TempFolder.h"
#include "TestTracks.h"
#include "ToolRunner.h"
#include "TrackAnalysis.h"
#include "WavFiles.h"

namespace {

// The ids number the pieces in time order, with the intro as 1.
constexpr int kLoopId = 2;
constexpr int kOutroId = 3;

std::vector<float> Stereo(const std::vector<float>& mono) {
    std::vector<float> out;
    for (float v : mono) {
        out.push_back(v);
        out.push_back(v);
    }
    return out;
}

// The input must have two channels. Both carry the same signal here, so their mean keeps the level
// of the generated track that the analysis was made from.
std::vector<float> Mono(const Wav& wav) {
    const std::vector<float> floats = wav.Floats();
    std::vector<float> mono(static_cast<std::size_t>(wav.Frames()));
    for (std::size_t i = 0; i < mono.size(); ++i) {
        mono[i] = 0.5f * (floats[2 * i] + floats[2 * i + 1]);
    }
    return mono;
}

struct FitCase {
    double seconds;
    bool endsWithEnding;  // the length leaves room for the intro and the ending
};

// fit renders exactly the requested frames, for lengths shorter than the track and far
// longer; its arrangement ends with the track's ending whenever the length allows it; and every
// seam of what it renders scores as a usable loop's does by the seam score of find-loops.
TEST(Fit, RendersExactlyTheLengthWithSeamsThatScoreWell) {
    TempFolder folder;
    const music::RepeatedTrack t = music::Repeated({113.0, 9.5, 37, 8, 3, 3});
    const std::string track = folder.File("track.wav");
    WriteFloatWav(track, Stereo(t.samples), 2, music::kRate);
    loops::Track mono;
    mono.mono = t.samples;
    mono.sampleRate = music::kRate;
    const loops::TrackAnalysis analysis = loops::AnalyseTrack(mono);
    const double ending = static_cast<double>(t.samples.size() - t.outroStart) / music::kRate;
    // The shortest piece with the ending plays from the start to the first loop end and then the
    // ending. It must stay under 16 s, or the 16.0 case could not expect the ending.
    const double shortest = static_cast<double>(t.loopEnd) / music::kRate + ending;
    ASSERT_LT(shortest, 16.0);

    for (const FitCase& c :
         {FitCase{12.0, false}, FitCase{16.0, true}, FitCase{21.3, true}, FitCase{95.4321, true}}) {
        SCOPED_TRACE(c.seconds);
        // The same text, with six decimals, goes to the tool and to std::stod below, so both start
        // from one value.
        const std::string length = std::to_string(c.seconds);
        const std::string kept = folder.File("piece-" + length);
        const std::string output = folder.File("fit-" + length + ".wav");
        const ToolRun fit = RunTool({"fit", track, "-d", length, "-o", output, "--keep", kept});
        ASSERT_EQ(fit.exitCode, 0) << fit.err;
        REFERENCE_TIME requested = 0;
        ASSERT_TRUE(SecondsToReferenceTime(std::stod(length), requested));
        const Wav rendered = ReadWav(output);
        EXPECT_EQ(rendered.Frames(), FramesBefore(requested, music::kRate));

        const ToolRun arranged =
            RunTool({"arrange", kept + "/playlist.xml", "-d", length, "--json"});
        ASSERT_EQ(arranged.exitCode, 0) << arranged.err;
        const nlohmann::json arrangement = nlohmann::json::parse(arranged.out);
        const nlohmann::json& entries = arrangement["entries"];
        EXPECT_EQ(arrangement["endsInOutro"], true);
        // endsInOutro is true for the 12 s case as well, so the sample id has to tell whether the
        // track's own ending is played.
        EXPECT_EQ(entries.back()["sampleId"] == kOutroId, c.endsWithEnding) << arranged.out;

        const std::vector<float> heard = Mono(rendered);
        for (std::size_t e = 1; e < entries.size(); ++e) {
            const std::int64_t join =
                NearestFrames(entries[e]["start"].get<REFERENCE_TIME>(), music::kRate);
            if (join + music::kRate / 2 > rendered.Frames()) {
                break;  // the piece is cut before a seam can be heard whole
            }
            const int before = entries[e - 1]["sampleId"];
            const int after = entries[e]["sampleId"];
            loops::SeamParts seam;
            // The braces hold the track positions that the join links. Into the outro that is loop
            // end to outro start, and back into the loop it is loop end to loop start. An intro no
            // longer than loopStart contains no pass of the loop, so it simply runs on at
            // loopStart, where the track itself has no jump.
            if (after == kOutroId) {
                seam = loops::ScoreSeam(analysis, heard.data(), rendered.Frames(), join,
                                        {t.loopEnd, t.outroStart}, t.outroStart, false);
            } else if (before == kLoopId ||
                       NearestFrames(entries[e - 1]["duration"].get<REFERENCE_TIME>(),
                                     music::kRate) > t.loopStart) {
                // From a pass of the loop (or an intro that ends with passes) back to its start.
                seam = loops::ScoreSeam(analysis, heard.data(), rendered.Frames(), join,
                                        {t.loopEnd, t.loopStart}, t.loopEnd, true);
            } else {
                seam = loops::ScoreSeam(analysis, heard.data(), rendered.Frames(), join,
                                        {t.loopStart, t.loopStart}, t.loopStart, false);
            }
            EXPECT_GE(seam.Score(), 50.0)
                << "seam " << e << " at frame " << join << ": match " << seam.match << ", spectral "
                << seam.spectral << ", loudness " << seam.loudness << ", harmony " << seam.harmony
                << ", beat " << seam.beat;
        }
    }
}

TEST(Fit, RefusesWhatItCannotFit) {
    TempFolder folder;
    const std::string noise = folder.File("noise.wav");
    WriteFloatWav(noise, Stereo(music::WhiteNoise(10 * music::kRate, 5)), 2, music::kRate);
    const ToolRun none = RunTool({"fit", noise, "-d", "30", "-o", folder.File("out.wav")});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("no usable loop"), std::string::npos) << none.err;
    // A length of zero is a usage error, even for a track that has no loop to fit.
    EXPECT_EQ(RunTool({"fit", noise, "-d", "0", "-o", folder.File("out.wav")}).exitCode, 2);
}

}  // namespace
