/*
 * Makes one sample file from an audio file or a range of it, then prints a line that sums up the
 * result. RunMakeSample checks the options that need no file first, so a mistyped one fails before
 * any decoding. It then reads the input, fills a SampleEncodeRequest with content and context, and
 * encodes it.
 */
#include <cstdio>

#include "AudioInput.h"
#include "Bitrate.h"
#include "Commands.h"
#include "EncoderInput.h"
#include "SampleEncoder.h"
#include "SampleSummary.h"
#include "TimeRange.h"
#include "ToolErrors.h"
#include "TrackCut.h"

namespace {

// A context file must play on in the input's format.
std::vector<float> ContextSamples(const std::string& option, const std::string& path,
                                  const AudioContent& input) {
    const AudioContent context = ReadAudio(path);
    if (context.channels != input.channels || context.sampleRate != input.sampleRate) {
        throw CommandFailure(option + ": " + path + " has " + std::to_string(context.channels) +
                             " channels at " + std::to_string(context.sampleRate) +
                             " Hz, the input " + std::to_string(input.channels) + " at " +
                             std::to_string(input.sampleRate) + " Hz");
    }
    return context.samples;
}

}  // namespace

int RunMakeSample(const MakeSampleOptions& options) {
    if (options.output == "-") {
        throw UsageError("--output: a sample file is written to a file, not to standard output");
    }
    SampleEncodeRequest request;
    request.bitrate = BitrateOption(options.bitrate);
    std::optional<TimeRange> from;
    if (options.from) {
        // Only the syntax is checked here; turning seconds into frames has to wait for the input's
        // sample rate.
        from = RangeOption("--from", *options.from);
    }
    const AudioContent input = ReadAudio(options.input);
    std::string error;
    if (!authoring::CheckFormat(input.channels, input.sampleRate, error)) {
        throw CommandFailure(options.input + ": " + error);
    }
    if (from) {
        const FrameRange range = ResolveRange("--from", *from, input.sampleRate, input.Frames());
        // Replaces the whole request, so the bit rate parsed earlier is passed in to survive.
        request = CutRequest(input, range.begin, range.end, request.bitrate);
    } else {
        request.channels = input.channels;
        request.sampleRate = input.sampleRate;
        request.content = input.samples;
    }
    // Runs after the cut on purpose: a file given with --before or --after replaces the context
    // that CutRequest took from the track.
    if (options.before) {
        request.before = ContextSamples("--before", *options.before, input);
    }
    if (options.after) {
        request.after = ContextSamples("--after", *options.after, input);
    }
    if (!EncodeSampleFile(request, options.output, error)) {
        throw CommandFailure(options.input + ": " + error);
    }
    // The summary compares the file with request.content, the samples without their context.
    std::printf("%s\n", SummarizeSampleFile(options.output, request.content).c_str());
    return 0;
}
