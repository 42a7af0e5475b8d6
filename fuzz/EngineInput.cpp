/*
 * Translates between a flat byte string and an EngineInput, and turns the slots and duration codes
 * it holds into sample ids and document text. Reading accepts input of any length, because a
 * ByteReader supplies zeros past the end and each field is masked or reduced into range. Writing
 * walks the same layout in the same order and trims what the format cannot hold, so the two
 * functions have to change together. SlotId and DurationText do not touch the bytes; they
 * interpret fields after reading.
 */
#include "EngineInput.h"

#include <algorithm>
#include <cstdio>

namespace {

// A cursor over bytes it does not own, so data must outlive the reader. The position never passes
// size: Byte stops there and Bytes takes no more than remains.
class ByteReader {
  public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
    bool AtEnd() const { return at >= size; }
    std::uint8_t Byte() { return at < size ? data[at++] : 0; }
    // The low byte is taken in a statement of its own, which fixes the order: 0x34 then 0x12 gives
    // 0x1234. A lone last byte becomes the low half.
    std::uint16_t Word() {
        std::uint16_t low = Byte();
        return static_cast<std::uint16_t>(low | (Byte() << 8));
    }
    // The count is cut to what is left before any pointer is formed: asking for 500 bytes with 20
    // left returns 20.
    std::vector<unsigned char> Bytes(std::size_t count) {
        std::size_t available = std::min(count, size - std::min(at, size));
        std::vector<unsigned char> bytes(data + at, data + at + available);
        at += available;
        return bytes;
    }

  private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

void AppendWord(std::vector<std::uint8_t>& bytes, std::uint16_t word) {
    bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(word >> 8));
}

// Ordinary ids, ids at the 32-bit limits, ids of every width the sequence text knows, and ids
// that two samples share.
constexpr std::int32_t kIdSets[4][kMaxSampleFiles] = {
    {1, 2, 3, 4}, {2147483647, -2147483647 - 1, -1, 1000}, {9999, 10, 100, 7}, {5, 5, 6, 6}};
// Must stay out of every row of kIdSets and differ from 0, or a slot beyond the files would name a
// sample after all.
constexpr std::int32_t kIdOfNoSample = 424242;
constexpr int kNoSlot = 7;

}  // namespace

EngineInput ReadEngineInput(const std::uint8_t* data, std::size_t size) {
    ByteReader reader(data, size);
    EngineInput input;
    // For example 0x22 means three samples, intro slot 0 and outro slot 1.
    std::uint8_t shape = reader.Byte();
    int sampleCount = (shape & 3) + 1;
    input.introSlot = (shape >> 2) & 7;
    input.outroSlot = (shape >> 5) & 7;
    std::uint8_t choices = reader.Byte();
    input.idSet = choices & 3;
    int sequenceCount = (choices >> 2) & 3;
    input.defaultDuration = reader.Byte();
    input.defaultFadingDuration = reader.Byte();
    for (int s = 0; s < sequenceCount; ++s) {
        // The remainder keeps the length within 0 to 7, so a count byte of 9 gives one slot.
        std::vector<int> sequence(reader.Byte() % (kMaxSequenceLength + 1));
        for (int& slot : sequence) {
            slot = reader.Byte() % 8;
        }
        input.sequences.push_back(sequence);
    }
    for (int s = 0; s < sampleCount; ++s) {
        // The length is read before the contents it governs. One larger than the rest of the input
        // swallows it all, leaving later samples and the script empty.
        input.samples.push_back(reader.Bytes(reader.Word()));
    }
    // Each pass consumes at least one byte, so the loop ends; a call cut off after its operation
    // gets argument 0.
    while (!reader.AtEnd()) {
        auto operation = static_cast<EngineOperation>(
            reader.Byte() % static_cast<std::uint8_t>(EngineOperation::kCount));
        input.script.push_back({operation, reader.Word()});
    }
    return input;
}

std::vector<std::uint8_t> WriteEngineInput(const EngineInput& input) {
    std::vector<std::uint8_t> bytes;
    // The two-bit field stores the count less one and cannot express none, so a playlist without
    // samples is written with one empty file.
    int sampleCount = std::clamp(static_cast<int>(input.samples.size()), 1, kMaxSampleFiles);
    bytes.push_back(static_cast<std::uint8_t>((sampleCount - 1) | ((input.introSlot & 7) << 2) |
                                              ((input.outroSlot & 7) << 5)));
    int sequenceCount = std::min(static_cast<int>(input.sequences.size()), kMaxSequences);
    bytes.push_back(static_cast<std::uint8_t>((input.idSet & 3) | (sequenceCount << 2)));
    bytes.push_back(input.defaultDuration);
    bytes.push_back(input.defaultFadingDuration);
    for (int s = 0; s < sequenceCount; ++s) {
        const std::vector<int>& sequence = input.sequences[static_cast<std::size_t>(s)];
        std::size_t length = std::min<std::size_t>(sequence.size(), kMaxSequenceLength);
        bytes.push_back(static_cast<std::uint8_t>(length));
        for (std::size_t i = 0; i < length; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(sequence[i] & 7));
        }
    }
    for (int s = 0; s < sampleCount; ++s) {
        std::vector<unsigned char> file;
        if (static_cast<std::size_t>(s) < input.samples.size()) {
            file = input.samples[static_cast<std::size_t>(s)];
        }
        // Cut before the length is written, so that the 16-bit length and the bytes after it
        // agree.
        file.resize(std::min<std::size_t>(file.size(), 0xFFFF));
        AppendWord(bytes, static_cast<std::uint16_t>(file.size()));
        bytes.insert(bytes.end(), file.begin(), file.end());
    }
    for (const EngineCall& call : input.script) {
        bytes.push_back(static_cast<std::uint8_t>(call.operation));
        AppendWord(bytes, call.argument);
    }
    return bytes;
}

// Expects a slot that is not negative and at most kMaxSampleFiles samples. With three samples in
// id set 2, slot 1 gives 10 and slot 5 gives kIdOfNoSample.
std::int32_t SlotId(int idSet, int slot, int sampleCount) {
    // Tested first, because 7 is also beyond any sample count and would otherwise name a missing
    // sample.
    if (slot == kNoSlot) {
        return 0;
    }
    if (slot >= sampleCount) {
        return kIdOfNoSample;
    }
    return kIdSets[idSet & 3][slot];
}

// Code 48 gives "1.50000" and code 242 gives "inf". The table needs exactly 16 entries, one for
// each code from 240 to 255.
std::string DurationText(std::uint8_t code) {
    static const char* const kOddTexts[] = {"",
                                            "nan",
                                            "inf",
                                            "-inf",
                                            "1e400",
                                            "-1e400",
                                            "922337203685.4775807",
                                            "922337203686",
                                            "-922337203686",
                                            "1e-320",
                                            "0x1p4",
                                            "  12abc",
                                            "-2",
                                            "3e2",
                                            "4294967296",
                                            "NaN(0x1)"};
    constexpr int kOrdinaryCodes = 240;
    if (code >= kOrdinaryCodes) {
        return kOddTexts[code - kOrdinaryCodes];
    }
    char text[16];
    // Five decimals write every 32nd exactly (1/32 is 0.03125), and the longest result, "7.46875",
    // fits the buffer easily.
    std::snprintf(text, sizeof(text), "%.5f", code / 32.0);
    return text;
}
