// Arbitrary bytes as an ADTS sample file. The first byte chooses, frame by frame, whether the
// frame is stepped over or taken, and when a taken frame is put back; the rest is the file. Every
// frame must be the file's next bytes, the reader's record must keep its invariants, a reader
// that has stopped must stay stopped, and the measurement must equal the sum of the counts.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "AdtsFrameReader.h"
#include "AdtsHeader.h"
#include "FuzzCheck.h"
#include "StartUpSamples.h"
#include "TempFolder.h"

namespace {

const TempFolder& Folder() {
    static const TempFolder folder;
    return folder;
}

void CheckRecord(const AdtsFrameReader& reader) {
    FUZZ_CHECK(reader.bytesBuffered >= 0 && reader.bytesBuffered <= kAdtsBufferSize);
    FUZZ_CHECK(reader.lastFrameLength >= 0 &&
               reader.lastFrameLength + reader.bytesBuffered <= kAdtsBufferSize);
    FUZZ_CHECK(reader.endOfFile == 0 || reader.endOfFile == 1);
}

std::int32_t HeaderFrameLength(const unsigned char* h) {
    AdtsHeader header;
    return ParseAdtsHeader(h, kAdtsHeaderSize, header) ? header.frameLength : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t choices = data[0];
    const std::uint8_t* file = data + 1;
    const std::size_t fileSize = size - 1;
    std::wstring path = Wide(Folder().Write("sample.aac", std::string(file, file + fileSize)));

    auto reader = std::make_unique<AdtsFrameReader>();
    FUZZ_CHECK(reader->OpenFile(path));
    CheckRecord(*reader);
    std::unique_ptr<unsigned char[]> frame(new unsigned char[kAdtsBufferSize]);
    std::int64_t samples = 0;
    std::int64_t offset = 0;
    for (int i = 0;; ++i) {
        const bool take = ((choices >> (i % 8)) & 1) != 0;
        std::int32_t length = -1;
        std::int32_t count = -1;
        bool got =
            take ? reader->TakeFrame(frame.get(), length, count) : reader->SkipFrame(length, count);
        CheckRecord(*reader);
        if (!got) {
            FUZZ_CHECK(length == 0 && count == 0);
            break;
        }
        FUZZ_CHECK(length >= 7 && length <= kAdtsBufferSize);
        FUZZ_CHECK(offset + length <= static_cast<std::int64_t>(fileSize));
        FUZZ_CHECK(count >= 0 && count <= 2046);
        if (take) {
            FUZZ_CHECK(std::memcmp(frame.get(), file + offset, static_cast<std::size_t>(length)) ==
                       0);
            FUZZ_CHECK(HeaderFrameLength(frame.get()) == length);
            if (i % 3 == 2) {
                // Put back, the same frame comes again.
                reader->PutBackFrame();
                std::int32_t againLength = 0;
                std::int32_t againCount = 0;
                FUZZ_CHECK(reader->TakeFrame(frame.get(), againLength, againCount));
                FUZZ_CHECK(againLength == length && againCount == count);
                FUZZ_CHECK(
                    std::memcmp(frame.get(), file + offset, static_cast<std::size_t>(length)) == 0);
            }
        }
        offset += length;
        samples += count;
        FUZZ_CHECK(reader->totalFrameBytes == offset);
    }
    std::int32_t length = 0;
    std::int32_t count = 0;
    FUZZ_CHECK(!reader->SkipFrame(length, count) && !reader->TakeFrame(frame.get(), length, count));
    reader->Close();

    // Rounded to the nearest unit; files shorter than their start-up measure below 0.
    const double units = static_cast<double>(samples - startup::kUndeliveredSamples) *
                         static_cast<double>(kUnitsPerSecond) / kMeasuringRate;
    const auto expected = static_cast<REFERENCE_TIME>(std::floor(units + 0.5));
    FUZZ_CHECK(MeasureFileDuration(path) == expected);
    return 0;
}
