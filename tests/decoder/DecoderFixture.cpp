/*
 * Cuts ADTS bytes into frames and gives tests a decoder library with instances that are closed for
 * them. SetUp loads the library, Open records each instance it gets, and TearDown closes those
 * before it unloads the code they run in.
 */
#include "DecoderFixture.h"

#include <algorithm>

namespace {

const unsigned char kReserved[RBDEC_RESERVED_SIZE] = {};

}  // namespace

std::vector<Frame> SplitAdtsFrames(const std::vector<unsigned char>& bytes) {
    std::vector<Frame> frames;
    std::size_t at = 0;
    while (bytes.size() - at >= 7) {
        const unsigned char* h = bytes.data() + at;
        // The frame length has 13 bits spread over three bytes and includes the header: 0x22 in
        // h[4] and 0x3F in h[5], with the low bits of h[3] zero, give 272 + 1 = 273.
        std::size_t length = (static_cast<std::size_t>(h[3] & 3) << 11) |
                             (static_cast<std::size_t>(h[4]) << 3) | (h[5] >> 5);
        // A length under 7 could stop the loop from advancing.
        if (length < 7 || length > bytes.size() - at) {
            break;
        }
        frames.emplace_back(h, h + length);
        at += length;
    }
    return frames;
}

void DecoderTest::SetUp() {
    ASSERT_TRUE(library.LoadDecoderLibrary());
}

void DecoderTest::TearDown() {
    for (void* handle : handles) {
        library.close(handle);
    }
    library.FreeDecoderLibrary();
}

void* DecoderTest::Open(const std::vector<unsigned char>& file) {
    void* handle = nullptr;
    const auto size = static_cast<std::int32_t>(std::min<std::size_t>(file.size(), 6144));
    if (library.openAdts(&handle, file.data(), size, kReserved) != 0) {
        EXPECT_EQ(handle, nullptr);
        return nullptr;
    }
    EXPECT_NE(handle, nullptr);
    handles.push_back(handle);
    return handle;
}

int DecoderTest::Decode(void* handle, const Frame& frame, DecodedBlock& block) {
    block = DecodedBlock{};
    return library.decodeFrame(handle, frame.data(), static_cast<std::int32_t>(frame.size()),
                               &block, kReserved);
}
