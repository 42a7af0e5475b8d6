/*
 * Pins down how the decoder library behaves on real ADTS files: which openings it refuses, how
 * many samples each frame gives, how close the output is to the encoded tone, and how an instance
 * recovers from a bad frame. Most tests split a file into frames, open an instance on the same
 * file and feed it the frames in order. Instances opened through the fixture stay open until its
 * TearDown, so a block's samples can be read up to the end of a test.
 */
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "DecoderFixture.h"
#include "FixtureSignals.h"
#include "RealFixtures.h"
#include "SignalMeasures.h"

namespace {

// Per channel: what the encoder put before the content of a fixture without `before`.
constexpr std::int64_t kPreRoll = 1600;

struct RefusedOpening {
    const char* name;
    std::vector<unsigned char> bytes;
};

// GoogleTest finds this by its name and prints a failing case by it rather than as raw bytes.
void PrintTo(const RefusedOpening& c, std::ostream* os) {
    *os << c.name;
}

class DecoderOpeningTest : public DecoderTest,
                           public ::testing::WithParamInterface<RefusedOpening> {};

TEST_P(DecoderOpeningTest, RefusesBytesThatAreNotAdts) {
    EXPECT_EQ(Open(GetParam().bytes), nullptr);
}

std::vector<unsigned char> ToneBytes() {
    // Bytes of a smooth signal: as plausible as random data to a decoder that looks no further.
    std::vector<unsigned char> bytes(6144);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The values stay between 28 and 228, so the cast cannot overflow and no byte is 0xFF,
        // with which an ADTS sync word starts.
        bytes[i] = static_cast<unsigned char>(128.0 + 100.0 * std::sin(0.05 * i));
    }
    return bytes;
}

// The last two cases come close to a valid header. 0xF3 differs from 0xF1 in the layer bits, which
// ADTS requires to be zero, and the five bytes of the other stop short of the seven a header
// takes.
INSTANTIATE_TEST_SUITE_P(
    , DecoderOpeningTest,
    ::testing::Values(RefusedOpening{"Empty", {}},
                      RefusedOpening{"Id3Header", {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0, 0, 0}},
                      RefusedOpening{"ArbitraryBytes", ToneBytes()},
                      RefusedOpening{"LayerNotZero", {0xFF, 0xF3, 0x50, 0x80, 0x22, 0x1F, 0xFC}},
                      RefusedOpening{"ShorterThanHeader", {0xFF, 0xF1, 0x50, 0x80, 0x22}}),
    [](const ::testing::TestParamInfo<RefusedOpening>& param) { return param.param.name; });

TEST_F(DecoderTest, FirstFrameYieldsNothingEveryLaterOne1024PerChannel) {
    const std::vector<unsigned char> file = ReadFileBytes(RealFixturePath(fixtures::kIntroFile));
    const std::vector<Frame> frames = SplitAdtsFrames(file);
    ASSERT_GT(frames.size(), 40u);
    void* handle = Open(file);
    ASSERT_NE(handle, nullptr);
    float peak = 0.0f;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        DecodedBlock block;
        ASSERT_EQ(Decode(handle, frames[i], block), 0) << "frame " << i;
        EXPECT_EQ(block.channels, 2u);
        EXPECT_EQ(block.sampleRate, 44100u);
        // sampleCount covers both channels together: 1024 for each of two makes 2048.
        ASSERT_EQ(block.sampleCount, i == 0 ? 0 : 2048) << "frame " << i;
        for (std::int32_t v = 0; v < block.sampleCount; ++v) {
            peak = std::max(peak, std::fabs(block.samples[v]));
        }
    }
    // Floats at full scale 1.0: the tone peaks near the sum of its partials' amplitudes.
    EXPECT_GT(peak, 0.5f);
    // The two bounds together check the scale: silence would fail the lower one, and samples on a
    // 16-bit scale would exceed this one by far.
    EXPECT_LT(peak, 0.7f);
}

TEST_F(DecoderTest, MonoStreamComesOutMonoAndMatchesItsSignal) {
    const std::vector<unsigned char> file = ReadFileBytes(RealFixturePath(fixtures::kMonoFile));
    const std::vector<Frame> frames = SplitAdtsFrames(file);
    void* handle = Open(file);
    ASSERT_NE(handle, nullptr);
    std::vector<float> output;
    for (const Frame& frame : frames) {
        DecodedBlock block;
        ASSERT_EQ(Decode(handle, frame, block), 0);
        EXPECT_EQ(block.channels, 1u);
        // Either count passes here; which frame may come out empty is checked by the stereo test
        // above.
        ASSERT_TRUE(block.sampleCount == 0 || block.sampleCount == 1024);
        // The samples are copied before the next Decode on this instance, which may reuse their
        // memory.
        output.insert(output.end(), block.samples, block.samples + block.sampleCount);
    }
    // Output sample j is encoder input sample j: the pre-roll, then the tone.
    const std::int64_t begin = 4096;
    const std::int64_t end = 40960;
    ASSERT_GE(static_cast<std::int64_t>(output.size()), end);
    std::vector<float> decoded(output.begin() + begin, output.begin() + end);
    // The tone starts kPreRoll samples into the output, so output 4096 to 40960 is compared with
    // tone samples 2496 to 39360. Starting at 4096 leaves out the pre-roll and the onset of the
    // tone. With one channel, a position in the output is also a position in time.
    const std::vector<float> ideal =
        fixtures::ToneSamples(fixtures::kMonoTone, begin - kPreRoll, end - kPreRoll);
    // 30 dB allows the error a thousandth of the signal's power.
    EXPECT_GT(SnrDb(decoded, ideal, 0, ideal.size()), 30.0);
}

TEST_F(DecoderTest, RejectsCorruptFramesAndDecodesTheNextAgain) {
    const std::vector<unsigned char> file = ReadFileBytes(RealFixturePath(fixtures::kIntroFile));
    const std::vector<Frame> frames = SplitAdtsFrames(file);
    ASSERT_GT(frames.size(), 8u);
    const Frame& good = frames[4];
    // The first two variants keep the 7 header bytes and the length, so only the payload is wrong.
    // The next two are cut short of the length their header states, and the last one breaks the
    // sync word alone.
    Frame ones = good;
    std::fill(ones.begin() + 7, ones.end(), 0xFF);
    Frame zeros = good;
    std::fill(zeros.begin() + 7, zeros.end(), 0x00);
    const Frame headerOnly(good.begin(), good.begin() + 7);
    const Frame half(good.begin(), good.begin() + good.size() / 2);
    Frame noSync = good;
    noSync[0] = 0xFE;

    // Each variant gets its own instance, so that damage done by one cannot hide or cause the
    // failure of the next.
    for (const Frame& corrupt : {ones, zeros, headerOnly, half, noSync}) {
        void* handle = Open(file);
        ASSERT_NE(handle, nullptr);
        DecodedBlock block;
        for (std::size_t i = 0; i < 4; ++i) {
            // Frames 0 to 3 bring the instance into steady decoding; the corrupt frame then stands
            // in for frame 4.
            ASSERT_EQ(Decode(handle, frames[i], block), 0);
        }
        EXPECT_NE(Decode(handle, corrupt, block), 0);
        ASSERT_EQ(Decode(handle, frames[5], block), 0);
        // A full block shows that the instance went on and did not start over, since a first frame
        // would give 0 samples. The values are not compared, as frame 4 is missing from the
        // history.
        EXPECT_EQ(block.sampleCount, 2048);
    }
}

// What a seek relies on: a fresh instance given the frame before the target's first delivers,
// from the target's frame on, exactly the floats of an instance that decoded from the start.
TEST_F(DecoderTest, FreshInstanceAfterAWarmUpFrameDecodesAsStraightPlay) {
    for (const char* name : {fixtures::kIntroFile, fixtures::kMonoFile}) {
        const std::vector<unsigned char> file = ReadFileBytes(RealFixturePath(name));
        const std::vector<Frame> frames = SplitAdtsFrames(file);
        ASSERT_GT(frames.size(), 12u) << name;
        void* straight = Open(file);
        ASSERT_NE(straight, nullptr) << name;
        // Indexed by frame, with an empty entry where a frame gave nothing, so that
        // straightOutput[i] belongs to frames[i].
        std::vector<std::vector<float>> straightOutput;
        for (const Frame& frame : frames) {
            DecodedBlock block;
            ASSERT_EQ(Decode(straight, frame, block), 0) << name;
            straightOutput.emplace_back(block.samples, block.samples + block.sampleCount);
        }
        // Target 1 is the earliest with a frame before it, and size - 4 makes the last compared
        // frame the last of the file. More than 12 frames, as asserted above, keep the four frames
        // from every target in range: target 7 reads up to frame 10.
        for (std::size_t target : {std::size_t{1}, std::size_t{2}, std::size_t{7},
                                   frames.size() / 2, frames.size() - 4}) {
            void* fresh = Open(file);
            ASSERT_NE(fresh, nullptr) << name;
            DecodedBlock block;
            ASSERT_EQ(Decode(fresh, frames[target - 1], block), 0) << name;
            EXPECT_EQ(block.sampleCount, 0) << name << ": the warm-up frame yields nothing";
            for (std::size_t i = target; i < target + 4; ++i) {
                ASSERT_EQ(Decode(fresh, frames[i], block), 0) << name;
                // The comparison is exact, without a tolerance: for target 7, frame 6 warms up and
                // frames 7 to 10 must equal the straight output float for float.
                EXPECT_EQ(std::vector<float>(block.samples, block.samples + block.sampleCount),
                          straightOutput[i])
                    << name << ": frame " << i << " after a warm-up on frame " << target - 1;
            }
        }
    }
}

TEST_F(DecoderTest, EachInstanceOwnsItsWritableOutputUntilItsNextCall) {
    const std::vector<unsigned char> file = ReadFileBytes(RealFixturePath(fixtures::kIntroFile));
    const std::vector<Frame> frames = SplitAdtsFrames(file);
    void* first = Open(file);
    void* second = Open(file);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    DecodedBlock kept;
    DecodedBlock other;
    for (std::size_t i = 0; i < 10; ++i) {
        ASSERT_EQ(Decode(first, frames[i], kept), 0);
    }
    // The copy holds the values, while kept only points at memory of the library. If the instances
    // shared an output buffer, the 20 calls on the second would overwrite it and the comparison
    // below would fail.
    const std::vector<float> copy(kept.samples, kept.samples + kept.sampleCount);
    for (std::size_t i = 0; i < 20; ++i) {
        ASSERT_EQ(Decode(second, frames[i], other), 0);
    }
    ASSERT_EQ(std::vector<float>(kept.samples, kept.samples + kept.sampleCount), copy);
    // The engine fades the block in place.
    for (std::int32_t v = 0; v < kept.sampleCount; ++v) {
        kept.samples[v] *= 0.5f;
    }
    // Reading the value back through the block shows that the write took effect. Index 100 exists
    // because a stereo block after the first frame has 2048 values.
    EXPECT_FLOAT_EQ(kept.samples[100], copy[100] * 0.5f);
}

}  // namespace
