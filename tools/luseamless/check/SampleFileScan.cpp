/*
 * Reads one sample file twice over for its reviewers: once for the frames, tags and sizes, once
 * through the decoder. Both functions open their own frame reader on the path and close it before
 * returning, so neither depends on the other having run. A file that cannot be opened comes back
 * as a result with its defaults, opened being false, and not as an exception.
 */
#include "SampleFileScan.h"

#include <cstring>
#include <memory>

#include "AdtsFrameReader.h"
#include "AdtsHeader.h"
#include "Platform.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The bytes of the file from offset on, at most count of them.
std::string BytesAt(const std::wstring& path, std::int64_t offset, std::size_t count) {
    std::unique_ptr<std::FILE, FileCloser> file(platform::OpenForReading(path));
    std::string bytes(count, '\0');
    if (file == nullptr || std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0) {
        return {};
    }
    // Cuts the string to what was really read, so near the end of the file it is shorter than
    // asked for, or empty.
    bytes.resize(std::fread(bytes.data(), 1, count, file.get()));
    return bytes;
}

std::int64_t FileSize(const std::wstring& path) {
    std::unique_ptr<std::FILE, FileCloser> file(platform::OpenForReading(path));
    if (file == nullptr || std::fseek(file.get(), 0, SEEK_END) != 0) {
        return 0;
    }
    return std::ftell(file.get());
}

}  // namespace

SampleFileScan ScanSampleFile(const std::wstring& path) {
    SampleFileScan scan;
    auto reader = std::make_unique<AdtsFrameReader>();
    if (!reader->OpenFile(path)) {
        return scan;
    }
    scan.opened = true;
    const unsigned char* buffer = reader->readBuffer;
    scan.beginsWithId3v2 = reader->bytesBuffered >= 3 && std::memcmp(buffer, "ID3", 3) == 0;
    AdtsHeader header;
    scan.hasHeader = ParseAdtsHeader(buffer, reader->bytesBuffered, header);
    // Copied out now because the loop below parses every later frame into the same header.
    if (scan.hasHeader) {
        scan.headerChannels = header.channelConfiguration;
        scan.headerSampleRate = header.sampleRate;
    }
    scan.everyFrameUnstamped = true;
    std::int32_t frameLength = 0;
    std::int32_t sampleCount = 0;
    while (reader->SkipFrame(frameLength, sampleCount)) {
        // The frame just taken still lies at the start of the buffer.
        ParseAdtsHeader(buffer, frameLength, header);
        // One stamped frame turns this false for good. It starts out true, so a file without
        // frames would pass; the line after the loop takes that case back.
        scan.everyFrameUnstamped =
            scan.everyFrameUnstamped && header.bufferFullness == kAdtsUnstamped;
        scan.sampleCounts.push_back(sampleCount);
    }
    scan.everyFrameUnstamped = scan.everyFrameUnstamped && !scan.sampleCounts.empty();
    scan.frameBytes = reader->totalFrameBytes;
    reader->Close();

    scan.fileSize = FileSize(path);
    // Looks right behind the frames, taking their byte total as the offset. Eleven bytes are
    // enough for the longest marker, "LYRICSBEGIN", and a shorter tail simply matches none that is
    // longer than itself.
    const std::string tail = BytesAt(path, scan.frameBytes, 11);
    scan.endsWithTag = tail.rfind("TAG", 0) == 0 || tail.rfind("LYRICSBEGIN", 0) == 0 ||
                       tail.rfind("APETAGEX", 0) == 0;
    return scan;
}

SampleFileDecoding DecodeSampleFile(const DecoderLibrary& decoder, const std::wstring& path) {
    SampleFileDecoding decoding;
    auto reader = std::make_unique<AdtsFrameReader>();
    if (!reader->OpenFile(path)) {
        return decoding;
    }
    const unsigned char reserved[RBDEC_RESERVED_SIZE] = {};
    void* handle = nullptr;
    // The decoder is opened on the bytes the reader has buffered at the start, before any frame is
    // taken from it.
    if (decoder.openAdts(&handle, reader->readBuffer, reader->bytesBuffered, reserved) != 0) {
        reader->Close();
        return decoding;
    }
    decoding.opened = true;
    auto frame = std::make_unique<unsigned char[]>(kAdtsBufferSize);
    std::int32_t frameLength = 0;
    std::int32_t sampleCount = 0;
    for (int index = 0; reader->TakeFrame(frame.get(), frameLength, sampleCount); ++index) {
        DecodedBlock block{};
        if (decoder.decodeFrame(handle, frame.get(), frameLength, &block, reserved) != 0) {
            // Decoding ends at the first failure, so later frames stay untried; the handle and the
            // reader are still closed below.
            decoding.failingFrame = index;
            break;
        }
        // Blocks without samples are passed over, and the first one that has some fixes the
        // format. Later blocks are not compared with it.
        if (block.sampleCount > 0 && decoding.channels == 0) {
            decoding.channels = block.channels;
            decoding.sampleRate = block.sampleRate;
        }
    }
    decoder.close(handle);
    reader->Close();
    return decoding;
}
