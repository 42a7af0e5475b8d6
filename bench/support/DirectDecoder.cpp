#include "DirectDecoder.h"

#include <neaacdec.h>

#include <algorithm>
#include <cstdio>

#include "AdtsHeader.h"
#include "StartUpSamples.h"

namespace bench {

namespace {

constexpr int kHeaderSize = kAdtsHeaderSize;
constexpr int kMaxFrame = 8191;
// Per channel: what playback leaves out of every file (first frame and priming).
constexpr std::int64_t kStartUpSamples = startup::kUndeliveredSamples;

class FrameFile {
  public:
    explicit FrameFile(const std::string& path) : file(std::fopen(path.c_str(), "rb")) {}
    ~FrameFile() {
        if (file != nullptr) {
            std::fclose(file);
        }
    }
    FrameFile(const FrameFile&) = delete;
    FrameFile& operator=(const FrameFile&) = delete;

    bool IsOpen() const { return file != nullptr; }
    // The next whole frame into frame; false at the end of the file or at bytes that are none.
    bool Next(int& length, int& stampedSamples) {
        AdtsHeader header;
        if (std::fread(frame, 1, kHeaderSize, file) != kHeaderSize ||
            !ParseAdtsHeader(frame, kHeaderSize, header)) {
            return false;
        }
        length = header.frameLength;
        stampedSamples = header.SampleCount();
        return length >= kHeaderSize &&
               std::fread(frame + kHeaderSize, 1, static_cast<std::size_t>(length - kHeaderSize),
                          file) == static_cast<std::size_t>(length - kHeaderSize);
    }

    unsigned char frame[kMaxFrame];

  private:
    std::FILE* file;
};

class Faad {
  public:
    Faad() : handle(NeAACDecOpen()) {}
    ~Faad() {
        if (handle != nullptr) {
            NeAACDecClose(handle);
        }
    }
    Faad(const Faad&) = delete;
    Faad& operator=(const Faad&) = delete;

    bool Init(unsigned char* firstFrame, int length, FaadOutput output) {
        if (handle == nullptr) {
            return false;
        }
        NeAACDecConfigurationPtr config = NeAACDecGetCurrentConfiguration(handle);
        config->outputFormat = output == FaadOutput::kFloat ? FAAD_FMT_FLOAT : FAAD_FMT_16BIT;
        config->downMatrix = 0;
        unsigned long rate = 0;
        unsigned char channels = 0;
        return NeAACDecSetConfiguration(handle, config) != 0 &&
               NeAACDecInit(handle, firstFrame, static_cast<unsigned long>(length), &rate,
                            &channels) >= 0;
    }
    bool Decode(unsigned char* frame, int length) {
        NeAACDecFrameInfo info{};
        NeAACDecDecode(handle, &info, frame, static_cast<unsigned long>(length));
        return info.error == 0;
    }

  private:
    NeAACDecHandle handle;
};

}  // namespace

std::int64_t DecodeWithFaad(const std::vector<std::string>& files, std::int64_t samplesPerChannel,
                            FaadOutput output) {
    std::int64_t frames = 0;
    std::int64_t delivered = 0;
    for (const std::string& path : files) {
        FrameFile file(path);
        if (!file.IsOpen()) {
            return -1;
        }
        Faad faad;
        std::int64_t stamped = 0;
        int length = 0;
        int samples = 0;
        bool initialised = false;
        while (file.Next(length, samples)) {
            if (!initialised && !faad.Init(file.frame, length, output)) {
                return -1;
            }
            initialised = true;
            if (!faad.Decode(file.frame, length)) {
                return -1;
            }
            ++frames;
            stamped += samples;
            if (delivered + std::max<std::int64_t>(0, stamped - kStartUpSamples) >=
                samplesPerChannel) {
                return frames;
            }
        }
        delivered += std::max<std::int64_t>(0, stamped - kStartUpSamples);
    }
    return frames;
}

}  // namespace bench
