#include "AdtsBuilder.h"

#include <cstring>
#include <fstream>

void AppendAdtsFrame(std::vector<unsigned char>& bytes, const AdtsFrameFields& fields) {
    unsigned char h[7];
    h[0] = 0xFF;
    h[1] = static_cast<unsigned char>(0xF0 | (fields.mpeg2 ? 0x08 : 0) | ((fields.layer & 3) << 1) |
                                      (fields.crc ? 0 : 1));
    h[2] = static_cast<unsigned char>((1 << 6) | ((fields.sampleRateIndex & 15) << 2) |
                                      ((fields.channelConfiguration >> 2) & 1));
    h[3] = static_cast<unsigned char>(((fields.channelConfiguration & 3) << 6) |
                                      ((fields.frameLength >> 11) & 3));
    h[4] = static_cast<unsigned char>((fields.frameLength >> 3) & 0xFF);
    h[5] = static_cast<unsigned char>(((fields.frameLength & 7) << 5) |
                                      ((fields.sampleCount >> 6) & 0x1F));
    h[6] = static_cast<unsigned char>((fields.sampleCount & 0x3F) << 2);
    std::size_t at = bytes.size();
    bytes.insert(bytes.end(), h, h + 7);
    // The rest of the frame: the tag, then zeros, up to the stated length.
    std::size_t body =
        fields.frameLength > 7 ? static_cast<std::size_t>(fields.frameLength - 7) : 0;
    bytes.resize(at + 7 + body, 0);
    if (body >= sizeof(fields.tag)) {
        std::memcpy(bytes.data() + at + 7, &fields.tag, sizeof(fields.tag));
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

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}
