/*
 * Walks an ADTS file frame by frame through a fixed buffer and derives playing time from the
 * sample counts. A frame handed out stays at the front of the buffer until the next request, when
 * Refill drops it and tops the buffer up; that delay is what lets PutBackFrame undo a read.
 * OpenFile comes first and Close last, and Close clears all the state, totals included.
 */
#include "AdtsFrameReader.h"

#include <cmath>
#include <cstring>

#include "AdtsHeader.h"
#include "Platform.h"
#include "StartUpSamples.h"

namespace {

constexpr std::int32_t kFewestBytesForHeader = kAdtsHeaderSize + 1;
// One rate serves for every file, whatever sample rate its header declares.
constexpr double kUnitsPerMeasuredSample = static_cast<double>(kUnitsPerSecond) / kMeasuringRate;

bool StartsWith(const unsigned char* buffer, std::int32_t buffered, const char* tag) {
    std::int32_t length = static_cast<std::int32_t>(std::strlen(tag));
    // One byte more than the tag itself must be there.
    return buffered > length && std::memcmp(buffer, tag, static_cast<std::size_t>(length)) == 0;
}

}  // namespace

// Zeroes the raw bytes of the object, so members must stay plain data; a std::string or vector
// here would be corrupted. It also drops the file handle without closing it, so Close has to come
// before another OpenFile.
void AdtsFrameReader::Reset() {
    std::memset(this, 0, sizeof(*this));
}

bool AdtsFrameReader::OpenFile(const std::wstring& path) {
    Reset();
    sampleFile = platform::OpenForReading(path);
    if (sampleFile == nullptr) {
        return false;
    }
    bytesBuffered =
        static_cast<std::int32_t>(std::fread(readBuffer, 1, kAdtsBufferSize, sampleFile));
    endOfFile = bytesBuffered < kAdtsBufferSize ? 1 : 0;
    return true;
}

void AdtsFrameReader::Close() {
    if (sampleFile != nullptr) {
        std::fclose(sampleFile);
    }
    Reset();
}

// bytesBuffered counts only the bytes behind the last frame. With 1000 bytes held and a 300-byte
// frame taken, 700 move to the front and at most 300 are read behind them, so the buffer cannot
// overflow.
void AdtsFrameReader::Refill() {
    if (lastFrameLength <= 0) {
        return;
    }
    if (bytesBuffered != 0) {
        std::memmove(readBuffer, readBuffer + lastFrameLength,
                     static_cast<std::size_t>(bytesBuffered));
    }
    if (endOfFile == 0) {
        std::size_t wanted = static_cast<std::size_t>(lastFrameLength);
        std::size_t got = std::fread(readBuffer + bytesBuffered, 1, wanted, sampleFile);
        if (got < wanted) {
            endOfFile = 1;
        }
        bytesBuffered += static_cast<std::int32_t>(got);
    }
    // Makes another Refill without a new frame do nothing, instead of shifting the data twice.
    lastFrameLength = 0;
    // A trailing ID3v1, Lyrics3 or APE tag ends the audio.
    if (StartsWith(readBuffer, bytesBuffered, "TAG") ||
        StartsWith(readBuffer, bytesBuffered, "LYRICSBEGIN") ||
        StartsWith(readBuffer, bytesBuffered, "APETAGEX")) {
        bytesBuffered = 0;
    }
}

bool AdtsFrameReader::NextFrame(unsigned char* destination, std::int32_t& frameLength,
                                std::int32_t& sampleCount) {
    frameLength = 0;
    sampleCount = 0;
    Refill();
    if (bytesBuffered < kFewestBytesForHeader) {
        return false;
    }
    AdtsHeader header;
    if (!ParseAdtsHeader(readBuffer, bytesBuffered, header)) {
        return false;
    }
    const std::int32_t length = header.frameLength;
    // A frame shorter than its own header would never move the reader on.
    if (length < kAdtsHeaderSize || length > bytesBuffered) {
        return false;
    }
    // SkipFrame passes null to advance without a copy. Otherwise destination needs room for the
    // whole frame, which can be as long as the buffer's contents.
    if (destination != nullptr) {
        std::memcpy(destination, readBuffer, static_cast<std::size_t>(length));
    }
    lastFrameLength = length;
    totalFrameBytes += length;
    bytesBuffered -= length;
    frameLength = length;
    sampleCount = header.SampleCount();
    return true;
}

bool AdtsFrameReader::SkipFrame(std::int32_t& frameLength, std::int32_t& sampleCount) {
    return NextFrame(nullptr, frameLength, sampleCount);
}

bool AdtsFrameReader::TakeFrame(unsigned char* destination, std::int32_t& frameLength,
                                std::int32_t& sampleCount) {
    return NextFrame(destination, frameLength, sampleCount);
}

// A short read sets endOfFile after an error too, so the stream's own flags tell a real end from a
// failure. Ask before Close, which clears the handle.
bool AdtsFrameReader::ReadToEnd() const {
    return endOfFile != 0 && sampleFile != nullptr && std::feof(sampleFile) != 0 &&
           std::ferror(sampleFile) == 0;
}

// Undoes only the latest frame, and only until the next read; a second call adds nothing because
// the length is then 0.
void AdtsFrameReader::PutBackFrame() {
    bytesBuffered += lastFrameLength;
    totalFrameBytes -= lastFrameLength;
    lastFrameLength = 0;
}

// Returns -1 when the file cannot be opened. Otherwise it counts up to the first point where no
// frame can be read.
REFERENCE_TIME MeasureFileDuration(const std::wstring& path) {
    AdtsFrameReader reader;
    if (!reader.OpenFile(path)) {
        return -1;
    }
    // 64-bit, so that no file, however long, overflows the sum.
    std::int64_t total = 0;
    std::int32_t frameLength = 0;
    std::int32_t sampleCount = 0;
    while (reader.SkipFrame(frameLength, sampleCount)) {
        total += sampleCount;
    }
    reader.Close();
    return MeasuredPlayingTime(total - startup::kUndeliveredSamples);
}

REFERENCE_TIME MeasuredPlayingTime(std::int64_t delivered) {
    // Adding a half and taking the floor rounds to the nearest unit below zero too: -2.7 becomes
    // -3, where a bare cast after the addition would give -2.
    const double units = static_cast<double>(delivered) * kUnitsPerMeasuredSample + 0.5;
    return static_cast<REFERENCE_TIME>(std::floor(units));
}
