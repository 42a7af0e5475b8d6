/*
 * Puts the committed real samples into a test's folder, rewrites ADTS frame headers in place and
 * locates the demo playlist through an environment variable.
 */
#include "CliFixtures.h"

#include <filesystem>

#include "AdtsBuilder.h"
#include "AdtsHeader.h"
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
    // The frame offsets are found before the first edit, so a change to one header cannot move
    // where the next is looked for.
    std::vector<unsigned char> bytes = ReadFileBytes(path);
    const std::vector<std::size_t> offsets = AdtsFrameOffsets(bytes);
    for (std::size_t index = 0; index < offsets.size(); ++index) {
        edit(bytes.data() + offsets[index], index);
    }
    WriteBytes(path, bytes);
}

void SetSampleCount(unsigned char* h, unsigned count) {
    SetAdtsBufferFullness(h, count);
}

std::string DemoPlaylist() {
    // An unset variable gives an empty path, not a failure.
    const char* source = std::getenv("LUSEAMLESS_SOURCE_DIR");
    return source == nullptr ? std::string() : std::string(source) + "/examples/demo/demo.xml";
}
