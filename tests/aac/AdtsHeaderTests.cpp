/*
 * Checks the functions that turn the 7 bytes of an ADTS header into fields and back. Headers
 * computed by hand are parsed, compared field by field and written out again, so parser and writer
 * are held to the same bytes. Further tests cover refused bytes, replacing the fullness field in
 * place, and the table of sample rates.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "AdtsHeader.h"

namespace {

using Bytes = std::vector<unsigned char>;

// One header and the fields it must give. sampleCount equals bufferFullness except for 0x7FF,
// which stands for 1024.
struct KnownHeader {
    const char* name;
    Bytes bytes;
    bool mpeg2;
    bool hasCrc;
    std::uint32_t sampleRate;
    std::uint32_t channelConfiguration;
    std::int32_t frameLength;
    std::uint32_t bufferFullness;
    std::uint32_t rawDataBlocks;
    std::int32_t sampleCount;
};

class AdtsHeaderKnown : public ::testing::TestWithParam<KnownHeader> {};

// Headers worked out bit by bit, each field away from zero somewhere.
TEST_P(AdtsHeaderKnown, FieldsAreReadAndWrittenBackBitForBit) {
    const KnownHeader& c = GetParam();
    AdtsHeader header;
    ASSERT_TRUE(ParseAdtsHeader(c.bytes.data(), static_cast<std::int64_t>(c.bytes.size()), header));
    EXPECT_EQ(header.mpeg2, c.mpeg2);
    EXPECT_EQ(header.hasCrc, c.hasCrc);
    EXPECT_EQ(header.profile, 1u);
    EXPECT_EQ(header.sampleRate, c.sampleRate);
    EXPECT_EQ(header.channelConfiguration, c.channelConfiguration);
    EXPECT_EQ(header.frameLength, c.frameLength);
    EXPECT_EQ(header.bufferFullness, c.bufferFullness);
    EXPECT_EQ(header.rawDataBlocks, c.rawDataBlocks);
    EXPECT_EQ(header.SampleCount(), c.sampleCount);

    // Writing from the parsed fields has to restore every bit, so the header must keep more than
    // sampleRate: a rate of 0 alone could not give back index 13.
    Bytes written(kAdtsHeaderSize);
    WriteAdtsHeader(header, written.data());
    EXPECT_EQ(written, c.bytes);
}

// The first length is (0x2E << 3) + (0x7F >> 5) = 368 + 3 = 371; the second takes 2048 from the
// low bits of 0x41 and 1 from 0x20. The third sets all 13 length bits, 8191, and carries index 13
// in 0x75, which has no rate. The block field holds the number of blocks less one, so two blocks
// read as 1.
INSTANTIATE_TEST_SUITE_P(Headers, AdtsHeaderKnown,
                         ::testing::Values(KnownHeader{"StereoAt44100Unstamped",
                                                       {0xFF, 0xF1, 0x50, 0x80, 0x2E, 0x7F, 0xFC},
                                                       false,
                                                       false,
                                                       44100,
                                                       2,
                                                       371,
                                                       0x7FF,
                                                       0,
                                                       1024},
                                           KnownHeader{"MonoAt48000WithCrcAndTwoBlocks",
                                                       {0xFF, 0xF8, 0x4C, 0x41, 0x00, 0x20, 0x15},
                                                       true,
                                                       true,
                                                       48000,
                                                       1,
                                                       2049,
                                                       5,
                                                       1,
                                                       5},
                                           KnownHeader{"SixChannelsAtAnIndexWithoutRate",
                                                       {0xFF, 0xF1, 0x75, 0x83, 0xFF, 0xFF, 0xF8},
                                                       false,
                                                       false,
                                                       0,
                                                       6,
                                                       8191,
                                                       0x7FE,
                                                       0,
                                                       0x7FE}),
                         [](const ::testing::TestParamInfo<KnownHeader>& param) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // each name must be unique within the suite.
                             return param.param.name;
                         });

TEST(AdtsHeader, BytesThatAreNoHeaderAreRefused) {
    const Bytes good = {0xFF, 0xF1, 0x50, 0x80, 0x2E, 0x7F, 0xFC};
    AdtsHeader header;
    EXPECT_FALSE(ParseAdtsHeader(good.data(), 6, header)) << "one byte short";
    EXPECT_FALSE(ParseAdtsHeader(nullptr, 7, header));
    // Each entry changes one byte of the good header. The layer sits in bits 1 and 2 of the second
    // byte: 0xF3 gives 1, 0xF7 gives 3.
    for (const Bytes& bad : {Bytes{0xFE, 0xF1, 0x50, 0x80, 0x2E, 0x7F, 0xFC},     // sync
                             Bytes{0xFF, 0xE1, 0x50, 0x80, 0x2E, 0x7F, 0xFC},     // sync
                             Bytes{0xFF, 0xF3, 0x50, 0x80, 0x2E, 0x7F, 0xFC},     // layer 1
                             Bytes{0xFF, 0xF7, 0x50, 0x80, 0x2E, 0x7F, 0xFC}}) {  // layer 3
        EXPECT_FALSE(ParseAdtsHeader(bad.data(), 7, header)) << int{bad[0]} << " " << int{bad[1]};
    }
}

TEST(AdtsHeader, StampingTheCountLeavesEveryOtherFieldAlone) {
    Bytes bytes = {0xFF, 0xF8, 0x4C, 0x41, 0x00, 0x20, 0x15};
    // 1000 splits into 15 for the low five bits of byte 5 and 40 for the high six bits of byte 6,
    // giving 0x2F and 0xA1. The other bits there end the frame length and hold the block count, so
    // writing whole bytes would break both.
    SetAdtsBufferFullness(bytes.data(), 1000);
    AdtsHeader header;
    ASSERT_TRUE(ParseAdtsHeader(bytes.data(), 7, header));
    EXPECT_EQ(header.bufferFullness, 1000u);
    EXPECT_EQ(header.frameLength, 2049);
    EXPECT_EQ(header.rawDataBlocks, 1u);
    EXPECT_EQ(header.channelConfiguration, 1u);
}

TEST(AdtsHeader, EveryRateHasItsIndexAndNoOtherRateHasOne) {
    const std::uint32_t rates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                   22050, 16000, 12000, 11025, 8000,  7350};
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(AdtsSampleRateIndex(rates[i]), i);
    }
    // 0 has no index either, so the rate 0 of a header with index 13 does not lead back to one.
    for (std::uint32_t rate : {0u, 44000u, 192000u}) {
        EXPECT_EQ(AdtsSampleRateIndex(rate), -1) << rate;
    }
}

}  // namespace
