/*
 * Lends tests a bound decoder library and cuts ADTS files at the offsets that AdtsFrameOffsets
 * finds. Instances obtained through Open are closed by TearDown, ahead of the library itself, so a
 * test must not close them.
 */
#include "DecoderFixture.h"

#include <algorithm>

#include "AdtsBuilder.h"

namespace {

const unsigned char kReserved[RBDEC_RESERVED_SIZE] = {};

}  // namespace

std::vector<Frame> SplitAdtsFrames(const std::vector<unsigned char>& bytes) {
    std::vector<Frame> frames;
    std::vector<std::size_t> offsets = AdtsFrameOffsets(bytes);
    // The end of the data closes the last frame: offsets 0 and 272 in 500 bytes give frames of 272
    // and 228 bytes. Without offsets this is the lone entry, and no frame results.
    offsets.push_back(bytes.size());
    for (std::size_t i = 0; i + 1 < offsets.size(); ++i) {
        frames.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(offsets[i]),
                            bytes.begin() + static_cast<std::ptrdiff_t>(offsets[i + 1]));
    }
    return frames;
}

void DecoderTest::SetUp() {
    ASSERT_EQ(library.LoadDecoderLibrary(), DecoderBinding::Bound);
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
        // A refused opening must also leave the handle null.
        EXPECT_EQ(handle, nullptr);
        return nullptr;
    }
    EXPECT_NE(handle, nullptr);
    handles.push_back(handle);
    return handle;
}

int DecoderTest::Decode(void* handle, const Frame& frame, DecodedBlock& block) {
    // Cleared first, so that nothing from an earlier call remains in the block.
    block = DecodedBlock{};
    return library.decodeFrame(handle, frame.data(), static_cast<std::int32_t>(frame.size()),
                               &block, kReserved);
}
