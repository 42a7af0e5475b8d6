// Decodes ADTS files with the decoder library beside the program and writes every float it
// delivers, as they lie in memory, one file after the other: builds for different targets must
// write the same bytes.
//   decode_floats OUTPUT FILE...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "DecoderFixture.h"
#include "RealFixtures.h"

namespace {

const unsigned char kReserved[RBDEC_RESERVED_SIZE] = {};

// The number of floats written for the file, or -1 when the decoder refuses it.
long long DecodeFile(DecoderLibrary& library, const std::string& path, std::ofstream& out) {
    const std::vector<unsigned char> file = ReadFileBytes(path);
    void* handle = nullptr;
    const auto opening = static_cast<std::int32_t>(std::min<std::size_t>(file.size(), 6144));
    if (library.openAdts(&handle, file.data(), opening, kReserved) != 0) {
        return -1;
    }
    long long written = 0;
    for (const Frame& frame : SplitAdtsFrames(file)) {
        DecodedBlock block{};
        if (library.decodeFrame(handle, frame.data(), static_cast<std::int32_t>(frame.size()),
                                &block, kReserved) != 0) {
            library.close(handle);
            return -1;
        }
        out.write(reinterpret_cast<const char*>(block.samples),
                  static_cast<std::streamsize>(block.sampleCount * sizeof(float)));
        written += block.sampleCount;
    }
    library.close(handle);
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: decode_floats OUTPUT FILE...\n");
        return 2;
    }
    DecoderLibrary library;
    if (library.LoadDecoderLibrary() != DecoderBinding::Bound) {
        std::fprintf(stderr,
                     "decode_floats: the decoder library beside the program does not load\n");
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary);
    int status = 0;
    for (int i = 2; i < argc && status == 0; ++i) {
        const long long written = DecodeFile(library, argv[i], out);
        if (written < 0) {
            std::fprintf(stderr, "decode_floats: %s does not decode\n", argv[i]);
            status = 1;
        } else {
            std::printf("%s: %lld floats\n", argv[i], written);
        }
    }
    library.FreeDecoderLibrary();
    out.close();
    return status != 0 || !out ? 1 : 0;
}
