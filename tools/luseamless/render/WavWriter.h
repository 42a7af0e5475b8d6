#pragma once
// 16-bit PCM WAV written with libsndfile, to a file or to standard output ("-").

#include <sndfile.h>

#include <cstdint>
#include <string>

class WavWriter {
  public:
    // Throws CommandFailure when the file cannot be made.
    WavWriter(const std::string& path, unsigned channels, unsigned sampleRate);
    // A writer that was not finished removes its partial file.
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Whole sample frames of interleaved values.
    void Write(const std::int16_t* values, std::int64_t frames);
    // Completes the header and, for standard output, hands the file over.
    void Finish();

  private:
    std::string path;
    bool toStandardOutput;
    int scratch = -1;  // for standard output: an unlinked temporary file
    SNDFILE* file = nullptr;

    [[noreturn]] void Fail(const std::string& what);
    void CopyScratchToStandardOutput();
};
