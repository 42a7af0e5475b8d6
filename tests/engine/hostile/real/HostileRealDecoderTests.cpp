// Damaged sample files played through the real decoder: the real fixtures cut, overwritten and
// restamped. Each piece ends at its exact length or fails cleanly with a status of 2; where the
// decoder may either decode damaged frames or reject them, both are clean endings.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AdtsBuilder.h"
#include "AdtsHeader.h"
#include "EngineFixtures.h"
#include "RealFixtures.h"

namespace {

using Bytes = std::vector<unsigned char>;

// kEitherWay accepts an end or a failed block, yet a piece that does reach its end must still have
// the exact length.
enum class Ends { kRefused, kAtTheEnd, kWithFailure, kEitherWay };

// 3.85 s of 44.1 kHz stereo: intro, verse and outro as the fixtures are.
constexpr std::int64_t kPieceValues = 2 * 169785;

// Cases() fills this by position and the three files share one type, so a changed member order
// would swap them without a compile error.
struct RealCase {
    std::string name;
    Bytes intro;
    Bytes verse;
    Bytes outro;
    Ends ends;
};

Bytes Fixture(const char* name) {
    return ReadFileBytes(RealFixturePath(name));
}

std::vector<std::size_t> FrameStarts(const Bytes& file) {
    return AdtsFrameOffsets(file);
}

// Bytes of a fixed pseudo-random sequence.
Bytes Noise(std::size_t size, std::uint32_t seed) {
    Bytes bytes(size);
    for (unsigned char& byte : bytes) {
        // The arithmetic wraps at 32 bits, which is defined for unsigned values, and the top byte
        // is kept because the low bits of such a generator repeat after short periods. One seed
        // gives the same bytes on every run.
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(seed >> 24);
    }
    return bytes;
}

// The verse with the payload of frames first..last (counted from 0) overwritten by noise.
Bytes NoisyPayload(Bytes file, std::size_t first, std::size_t last) {
    std::vector<std::size_t> starts = FrameStarts(file);
    // A frame is overwritten only if a later offset gives its end. Its first 7 bytes, the header,
    // stay, so the lengths still lead from frame to frame and the noise gets as far as the
    // decoder. Seeding with i gives the frames different noise.
    for (std::size_t i = first; i <= last && i + 1 < starts.size(); ++i) {
        Bytes noise = Noise(starts[i + 1] - starts[i] - 7, static_cast<std::uint32_t>(i));
        std::copy(noise.begin(), noise.end(), file.begin() + static_cast<long>(starts[i]) + 7);
    }
    return file;
}

// The count is stamped into the header's buffer fullness field, so no byte of the file moves.
Bytes WithSampleCount(Bytes file, std::size_t frame, int count) {
    SetAdtsBufferFullness(file.data() + FrameStarts(file).at(frame),
                          static_cast<std::uint32_t>(count));
    return file;
}

Bytes WithSampleRateIndex(Bytes file, int index) {
    for (std::size_t at : FrameStarts(file)) {
        // The mask 0xC3 keeps the two profile bits above the four index bits and the two bits
        // below them. With index 15, a byte of 0x50 becomes 0x40 | 0x3C = 0x7C. An index over 15
        // would spill into the profile.
        file[at + 2] = static_cast<unsigned char>((file[at + 2] & 0xC3) | (index << 2));
    }
    return file;
}

Bytes Concatenate(const Bytes& a, const Bytes& b) {
    Bytes all = a;
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

// Head and Tail split at the same frame start, so Head(file, 20) and Tail(file, 20) together are
// the whole file and a frame can be put between them.
Bytes Head(const Bytes& file, std::size_t frames) {
    return Bytes(file.begin(), file.begin() + static_cast<long>(FrameStarts(file).at(frames)));
}

Bytes Tail(const Bytes& file, std::size_t frames) {
    return Bytes(file.begin() + static_cast<long>(FrameStarts(file).at(frames)), file.end());
}

// A frame as long as the reader's buffer, of noise after its header.
Bytes LongNoisyFrame() {
    Bytes frame;
    AdtsFrameFields fields;
    fields.frameLength = 6144;
    AppendAdtsFrame(frame, fields);
    Bytes noise = Noise(6144 - 7, 2);
    // Copied in place, which needs AppendAdtsFrame to have made all 6144 bytes: 7 of header and
    // 6137 of payload.
    std::copy(noise.begin(), noise.end(), frame.begin() + 7);
    return frame;
}

std::vector<RealCase> Cases() {
    const Bytes intro = Fixture("tone-intro.aac");
    const Bytes verse = Fixture("tone-sequence.aac");
    const Bytes outro = Fixture("tone-outro.aac");
    const Bytes half(verse.begin(), verse.begin() + static_cast<long>(verse.size() / 2 + 3));
    Bytes notAdts = Noise(4000, 1);
    // An ADTS frame begins with 0xFF, so this keeps the noise from passing for a frame at its
    // first byte.
    notAdts[0] = 'x';
    return {
        {"the fixtures as they are", intro, verse, outro, Ends::kAtTheEnd},
        {"verse cut inside a frame", intro, half, outro, Ends::kAtTheEnd},
        {"verse that stops being ADTS", intro, Concatenate(Head(verse, 40), notAdts), outro,
         Ends::kAtTheEnd},
        {"frames whose payload is noise", intro, NoisyPayload(verse, 5, 30), outro,
         Ends::kEitherWay},
        {"frames with no audio in them", intro, AdtsFile(40, 0), outro, Ends::kEitherWay},
        {"a frame of noise as long as the buffer", intro,
         Concatenate(Concatenate(Head(verse, 20), LongNoisyFrame()), Tail(verse, 20)), outro,
         Ends::kEitherWay},
        {"sampling frequency index 15", intro, WithSampleRateIndex(verse, 15), outro,
         Ends::kWithFailure},
        {"sample count above 1024", intro, WithSampleCount(verse, 10, 1500), outro,
         Ends::kWithFailure},
        {"mono verse between stereo intro and outro", intro, Fixture("mono.aac"), outro,
         Ends::kWithFailure},
        {"intro of noise", Noise(3000, 3), verse, outro, Ends::kRefused},
    };
}

TEST(HostileRealDecoder, EveryCaseEndsInItsResult) {
    ASSERT_FALSE(RealFixturePath("").empty()) << "LUSEAMLESS_SOURCE_DIR names no source tree";
    for (const RealCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Playlist playlist;
        playlist.Sample(1, c.intro).Sample(2, c.outro).Sample(3, c.verse);
        playlist.Intro(1).Outro(2).Sequence("3").Meta("DefaultDuration", "3.85");
        CLuSeamlessEngine engine;
        const StartResult result = engine.Start(playlist.Write().c_str(), 0, 0);
        if (c.ends == Ends::kRefused) {
            // The decoder does not take the intro.
            EXPECT_EQ(result.failed, StartStep::SampleFile);
            // A missing intro fails at the same step, so the reason is what shows that the decoder
            // refused it.
            EXPECT_EQ(result.reason, "is not taken by the decoder");
            continue;
        }
        ASSERT_EQ(result.failed, StartStep::None);
        int status = kBlockDelivered;
        std::vector<float> values = PlayToEnd(engine, &status);
        if (c.ends == Ends::kWithFailure) {
            EXPECT_EQ(status, kBlockFailed);
            continue;
        }
        if (c.ends == Ends::kAtTheEnd) {
            EXPECT_EQ(status, kEndOfStream);
        }
        EXPECT_TRUE(status == kEndOfStream || status == kBlockFailed);
        if (status == kEndOfStream) {
            // 3.85 s at 44,100 samples a second is 169,785 samples, or 339,570 values in two
            // channels.
            EXPECT_EQ(static_cast<std::int64_t>(values.size()), kPieceValues);
        }
    }
}

}  // namespace
