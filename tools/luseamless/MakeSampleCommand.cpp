/*
 * Encodes one audio file into one sample file: the options are checked first, so an unusable
 * output or bit rate ends the command before the input is read, and the decoded audio then goes to
 * the encoder as a single request.
 */
#include <cctype>
#include <cstdlib>

#include "Commands.h"
#include "SampleEncoder.h"
#include "ToolErrors.h"
#include "WavReader.h"

namespace {

// Bits per second, written as 192000 or 192k.
int ReadBitrate(const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    long scale = 1;
    // A bare "k" leaves end at the start of the text, so it gets no scale and is refused below.
    if (end != text.c_str() && (*end == 'k' || *end == 'K')) {
        scale = 1000;
        ++end;
    }
    // The limit is divided by the scale before anything is multiplied, so the product cannot
    // overflow: 192k gives 192 against a limit of 1000 and returns 192000, while 1001k is refused.
    if (end == text.c_str() || *end != '\0' || value <= 0 || value > 1000000 / scale) {
        throw UsageError("--bitrate: \"" + text + "\" is not a bit rate such as 192k");
    }
    return static_cast<int>(value * scale);
}

}  // namespace

int RunMakeSample(const MakeSampleOptions& options) {
    if (options.output == "-") {
        throw UsageError("--output: a sample file is written to a file, not to standard output");
    }
    SampleEncodeRequest request;
    request.bitrate = ReadBitrate(options.bitrate);
    const WavContent wav = ReadWav(options.input);
    request.content = wav.samples;
    request.channels = wav.channels;
    request.sampleRate = wav.sampleRate;
    std::string error;
    if (!EncodeSampleFile(request, options.output, error)) {
        throw CommandFailure(options.input + ": " + error);
    }
    return 0;
}
