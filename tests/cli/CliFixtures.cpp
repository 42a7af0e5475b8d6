#include "CliFixtures.h"

#include <filesystem>

#include "AdtsBuilder.h"
#include "FixtureSignals.h"
#include "RealFixtures.h"

void CopyRealSamples(const TempFolder& folder) {
    for (const char* name : {fixtures::kIntroFile, fixtures::kSequenceFile, fixtures::kOutroFile,
                             fixtures::kMonoFile}) {
        std::filesystem::copy_file(RealFixturePath(name), folder.File(name));
    }
}

void EditFrames(const std::string& path,
                const std::function<void(unsigned char*, std::size_t)>& edit) {
    std::vector<unsigned char> bytes = ReadFileBytes(path);
    std::size_t index = 0;
    for (std::size_t at = 0; at + 7 <= bytes.size(); ++index) {
        unsigned char* h = bytes.data() + at;
        const std::size_t length = ((h[3] & 3u) << 11) | (h[4] << 3) | (h[5] >> 5);
        edit(h, index);
        at += length;
    }
    WriteBytes(path, bytes);
}

void SetSampleCount(unsigned char* h, unsigned count) {
    h[5] = static_cast<unsigned char>((h[5] & 0xE0) | (count >> 6));
    h[6] = static_cast<unsigned char>(((count & 0x3F) << 2) | (h[6] & 3));
}

std::string DemoPlaylist() {
    const char* source = std::getenv("LUSEAMLESS_SOURCE_DIR");
    return source == nullptr ? std::string() : std::string(source) + "/examples/demo/demo.xml";
}
