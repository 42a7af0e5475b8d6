/*
 * Encodes cuts of a fixture tone to AAC files and checks that measuring and playing each file
 * gives back the content alone, without the encoder's start-up or the surrounding signal. The
 * request goes to the encoder, the file is measured, and that duration then drives a playlist that
 * plays the file twice through the real engine. Two further tests check that a refused request
 * leaves no file and that an unwritable path is named in the error.
 */
#include "SampleEncoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "FixtureSignals.h"
#include "LuSeamlessEngine.h"
#include "RealPlayback.h"
#include "SignalMeasures.h"
#include "TempFolder.h"

namespace {

struct EncodeCase {
    const char* name;
    unsigned channels;
    std::int64_t content;  // per channel
    bool surrounded;       // with signal before and after the content
};

void PrintTo(const EncodeCase& c, std::ostream* os) {
    *os << c.name;
}

SampleEncodeRequest ToneRequest(const EncodeCase& c) {
    // The content is cut from the fixture tone at a position that is no frame boundary.
    constexpr std::int64_t cut = 5000;
    auto tone = [&](std::int64_t begin, std::int64_t end) {
        return c.channels == 1 ? fixtures::ToneSamples(fixtures::kMonoTone, begin, end)
                               : fixtures::ToneSamples(fixtures::kStereoTone, begin, end);
    };
    SampleEncodeRequest request;
    request.channels = c.channels;
    request.bitrate = 128000;
    request.content = tone(cut, cut + c.content);
    if (c.surrounded) {
        // Both neighbours come from the same tone and meet the content without a gap: 700 samples
        // per channel end at the cut, and 3000 begin where the content stops.
        request.before = tone(cut - 700, cut);
        request.after = tone(cut + c.content, cut + c.content + 3000);
    }
    return request;
}

// A playlist that plays the one sample as intro and again as outro.
std::wstring WriteDocument(const TempFolder& folder, const std::string& sample) {
    return Wide(folder.Write("piece.xml",
                             "<QuorScalableAudio><MetaInfo><DefaultDuration>0</DefaultDuration>"
                             "</MetaInfo><SampleCollection dir=\".\"><Intro>1</Intro>"
                             "<Outro>1</Outro><Sample id=\"1\">" +
                                 sample + "</Sample></SampleCollection></QuorScalableAudio>"));
}

class SampleEncoderTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(SampleEncoderTest, FileDeliversExactlyItsContent) {
    const EncodeCase& c = GetParam();
    const SampleEncodeRequest request = ToneRequest(c);
    TempFolder folder;
    std::string error;
    ASSERT_TRUE(EncodeSampleFile(request, folder.File("sample.aac"), error)) << error;

    const REFERENCE_TIME measured = MeasureFileDuration(Wide(folder.File("sample.aac")));
    // The start-up samples and any padding of the last frame must not count, so the length is that
    // of the content and not a multiple of the frame size.
    EXPECT_EQ(measured, FramesToTime(c.content, kMeasuringRate));

    // Played twice back to back: each playing is the content, so the second one repeats the
    // first value for value, and both match the signal.
    CLuSeamlessEngine engine;
    const REFERENCE_TIME duration = 2 * measured;
    ASSERT_EQ(engine.Start(WriteDocument(folder, "sample.aac").c_str(), duration, 0).failed,
              StartStep::None);
    const Played played = PlayToEnd(engine);
    ASSERT_TRUE(played.ended);
    ASSERT_EQ(played.channels, c.channels);
    const auto values = static_cast<std::int64_t>(played.values.size());
    ASSERT_EQ(values, ValuesOfPiece(duration, fixtures::kSampleRate, c.channels));
    const std::int64_t once = c.content * c.channels;
    // Times are whole 100 ns units, so rounding may cost the piece up to two frames: 448 stereo
    // samples make 896 values per playing, and at least 1788 of 1792 must arrive. The bound also
    // keeps the loop below from passing on a piece too short to hold a second playing.
    ASSERT_GE(values, 2 * once - 2 * c.channels);
    for (std::int64_t i = once; i < values; ++i) {
        ASSERT_EQ(played.values[i], played.values[i - once]) << "value " << i;
    }
    // Only the first playing is held against the signal, as the loop has already tied the second
    // one to it.
    EXPECT_GE(SnrDb(played.values, request.content, 0, request.content.size()), 30.0);
}

// With 2624 start-up samples, 448 more fill exactly three frames of 1024 (3072), and 449 spill one
// sample into a fourth.
INSTANTIATE_TEST_SUITE_P(, SampleEncoderTest,
                         ::testing::Values(EncodeCase{"StereoSurrounded", 2, 30001, true},
                                           EncodeCase{"Mono", 1, 20000, false},
                                           EncodeCase{"ShortestContent", 2, 448, false},
                                           EncodeCase{"OneSampleIntoTheFourthFrame", 2, 449, true}),
                         [](const ::testing::TestParamInfo<EncodeCase>& param) {
                             return param.param.name;
                         });

TEST(SampleEncoderFailureTest, BadRequestWritesNothing) {
    TempFolder folder;
    SampleEncodeRequest request;
    request.content.assign(2 * 100, 0.0f);
    std::string error;
    EXPECT_FALSE(EncodeSampleFile(request, folder.File("sample.aac"), error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(folder.File("sample.aac")));
}

TEST(SampleEncoderFailureTest, UnwritableOutputFails) {
    TempFolder folder;
    // The request is built like those that encode well, so the folder "missing", which the test
    // never creates, is what makes the call fail.
    SampleEncodeRequest request = ToneRequest({"", 2, 5000, false});
    std::string error;
    EXPECT_FALSE(EncodeSampleFile(request, folder.File("missing/sample.aac"), error));
    EXPECT_NE(error.find("missing/sample.aac"), std::string::npos) << error;
}

}  // namespace
