/*
 * Builds ADTS test data frame by frame from chosen header fields, and finds the frames in such
 * data again. AdtsFile repeats one shape with rising tags, which lets a reader tell otherwise
 * equal frames apart.
 */
#include "AdtsBuilder.h"

#include <cstring>
#include <fstream>

#include "AdtsHeader.h"

void AppendAdtsFrame(std::vector<unsigned char>& bytes, const AdtsFrameFields& fields) {
    AdtsHeader header;
    header.mpeg2 = fields.mpeg2;
    header.hasCrc = fields.crc;
    header.sampleRateIndex = static_cast<std::uint32_t>(fields.sampleRateIndex);
    header.channelConfiguration = static_cast<std::uint32_t>(fields.channelConfiguration);
    header.frameLength = fields.frameLength;
    header.bufferFullness = static_cast<std::uint32_t>(fields.sampleCount);
    unsigned char h[kAdtsHeaderSize];
    WriteAdtsHeader(header, h);
    // The layer is merged into bits 1 and 2 of the second header byte after writing: layer 3 sets
    // 0x06. ADTS requires 0 there, so other values make an invalid header.
    h[1] = static_cast<unsigned char>(h[1] | ((fields.layer & 3) << 1));
    std::size_t at = bytes.size();
    bytes.insert(bytes.end(), h, h + kAdtsHeaderSize);
    // The rest of the frame: the tag, then zeros, up to the stated length.
    std::size_t body = fields.frameLength > kAdtsHeaderSize
                           ? static_cast<std::size_t>(fields.frameLength - kAdtsHeaderSize)
                           : 0;
    // With the default length of 16 and a 7-byte header the body is 9 bytes, 4 of tag and 5 zeros.
    // A stated length below the header's size still appends a whole header.
    bytes.resize(at + kAdtsHeaderSize + body, 0);
    if (body >= sizeof(fields.tag)) {
        std::memcpy(bytes.data() + at + kAdtsHeaderSize, &fields.tag, sizeof(fields.tag));
    }
}

std::vector<unsigned char> AdtsFile(int count, std::uint32_t firstTag,
                                    const AdtsFrameFields& shape) {
    std::vector<unsigned char> bytes;
    AdtsFrameFields fields = shape;
    for (int i = 0; i < count; ++i) {
        fields.tag = firstTag + static_cast<std::uint32_t>(i);
        AppendAdtsFrame(bytes, fields);
    }
    return bytes;
}

// Hops from header to header by the stated lengths. Requiring at least a header's length keeps the
// loop advancing, and a last frame that is cut short is not listed.
std::vector<std::size_t> AdtsFrameOffsets(const std::vector<unsigned char>& bytes) {
    std::vector<std::size_t> offsets;
    AdtsHeader header;
    for (std::size_t at = 0;
         ParseAdtsHeader(bytes.data() + at, static_cast<std::int64_t>(bytes.size() - at), header) &&
         header.frameLength >= kAdtsHeaderSize &&
         static_cast<std::size_t>(header.frameLength) <= bytes.size() - at;
         at += static_cast<std::size_t>(header.frameLength)) {
        offsets.push_back(at);
    }
    return offsets;
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    // Binary mode keeps Windows from expanding 0x0A bytes.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}
