/*
 * Tests how the samples handed to the encoder are put together and which requests are refused. The
 * input is 1600 frames of lead-in, then the content, then at most 2048 frames of what follows the
 * cut. Each signal is a ramp with its own range of values, so comparing whole vectors shows a
 * sample that is missing, doubled or out of place.
 */
#include "EncoderInput.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using authoring::BuildEncoderInput;
using authoring::CheckRequest;

// Values that name their position: base + index, distinct across the three signals.
std::vector<float> Ramp(std::size_t values, float base) {
    // The values are whole numbers far below 2^24, so float holds them exactly and the tests may
    // compare for equality. The ranges stay apart as long as a signal has no more than 100000
    // values.
    std::vector<float> ramp(values);
    for (std::size_t i = 0; i < values; ++i) {
        ramp[i] = base + static_cast<float>(i);
    }
    return ramp;
}

SampleEncodeRequest Request(std::size_t beforeFrames, std::size_t contentFrames,
                            std::size_t afterFrames) {
    SampleEncodeRequest request;
    // Two interleaved channels, hence the factor 2 wherever a count of frames becomes a count of
    // values.
    request.channels = 2;
    request.before = Ramp(2 * beforeFrames, 100000.0f);
    request.content = Ramp(2 * contentFrames, 200000.0f);
    request.after = Ramp(2 * afterFrames, 300000.0f);
    return request;
}

std::vector<float> Concatenate(std::initializer_list<std::vector<float>> parts) {
    std::vector<float> whole;
    for (const std::vector<float>& part : parts) {
        whole.insert(whole.end(), part.begin(), part.end());
    }
    return whole;
}

TEST(EncoderInputTest, PreRollTakesTheLast576SamplesBeforeTheCutAfterZeros) {
    const SampleEncodeRequest request = Request(1000, 3000, 5000);
    const authoring::EncoderInput input = BuildEncoderInput(request);
    // 1024 frames of zeros and these 576 make the 1600 of the lead-in. The older 424 frames before
    // the cut are dropped, as are the 2952 frames after it beyond 2048.
    const std::vector<float> before(request.before.end() - 2 * 576, request.before.end());
    const std::vector<float> after(request.after.begin(), request.after.begin() + 2 * 2048);
    EXPECT_EQ(input.samples,
              Concatenate({std::vector<float>(2 * 1024, 0.0f), before, request.content, after}));
    EXPECT_EQ(input.contentSamples, 3000);
    EXPECT_EQ(input.trailingSamples, 2048);
}

TEST(EncoderInputTest, ShortSignalBeforeTheCutIsPaddedWithZerosToThePreRoll) {
    const SampleEncodeRequest request = Request(100, 3000, 10);
    const authoring::EncoderInput input = BuildEncoderInput(request);
    // 1500 frames of zeros and the 100 that exist again make 1600. The zeros come first, so that
    // the signal stays joined to the cut.
    EXPECT_EQ(input.samples, Concatenate({std::vector<float>(2 * 1500, 0.0f), request.before,
                                          request.content, request.after}));
    EXPECT_EQ(input.trailingSamples, 10);
}

TEST(EncoderInputTest, WithoutSurroundingSignalThePreRollIsSilence) {
    const SampleEncodeRequest request = Request(0, 3000, 0);
    const authoring::EncoderInput input = BuildEncoderInput(request);
    EXPECT_EQ(input.samples, Concatenate({std::vector<float>(2 * 1600, 0.0f), request.content}));
    EXPECT_EQ(input.trailingSamples, 0);
}

struct BadRequest {
    const char* name;
    SampleEncodeRequest request;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type.
void PrintTo(const BadRequest& c, std::ostream* os) {
    *os << c.name;
}

SampleEncodeRequest Changed(void (*change)(SampleEncodeRequest&)) {
    SampleEncodeRequest request = Request(10, 3000, 10);
    change(request);
    return request;
}

class CheckRequestTest : public ::testing::TestWithParam<BadRequest> {};

TEST_P(CheckRequestTest, RefusesWithAMessage) {
    std::string error;
    EXPECT_FALSE(CheckRequest(GetParam().request, error));
    EXPECT_FALSE(error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    , CheckRequestTest,
    ::testing::Values(
        BadRequest{"NoChannels", Changed([](SampleEncodeRequest& r) { r.channels = 0; })},
        BadRequest{"SevenChannels", Changed([](SampleEncodeRequest& r) {
                       // 21000 values are 3000 whole frames of seven channels, and the 20 values
                       // on each side, no multiple of 7, are removed, so that the channel count is
                       // the only reason to refuse.
                       r.channels = 7;
                       r.content.resize(7 * 3000);
                       r.before.clear();
                       r.after.clear();
                   })},
        BadRequest{"RateWithoutIndex",
                   Changed([](SampleEncodeRequest& r) { r.sampleRate = 44000; })},
        BadRequest{"NoBitrate", Changed([](SampleEncodeRequest& r) { r.bitrate = 0; })},
        BadRequest{"ContentShorterThanAFirstBlock",
                   Changed([](SampleEncodeRequest& r) { r.content.resize(2 * 447); })},
        BadRequest{"ContentOfHalfAFrame",
                   Changed([](SampleEncodeRequest& r) { r.content.push_back(0.0f); })},
        BadRequest{"BeforeOfHalfAFrame",
                   Changed([](SampleEncodeRequest& r) { r.before.push_back(0.0f); })},
        BadRequest{"AfterOfHalfAFrame",
                   Changed([](SampleEncodeRequest& r) { r.after.push_back(0.0f); })}),
    [](const ::testing::TestParamInfo<BadRequest>& param) { return param.param.name; });

TEST(EncoderRequestTest, AcceptsTheShortestContentAndMono) {
    std::string error;
    // 448 frames is the lower limit, one above the refused 447. As mono, the same 896 values count
    // as 896 frames.
    SampleEncodeRequest request = Request(0, 448, 0);
    EXPECT_TRUE(CheckRequest(request, error)) << error;
    request.channels = 1;
    EXPECT_TRUE(CheckRequest(request, error)) << error;
}

}  // namespace
