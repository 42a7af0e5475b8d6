// Plays the pipeline piece once, through the engine or through libavcodec alone (its own
// output, or that output interleaved and converted to 16 bits), for counting
// instructions under callgrind: `valgrind --tool=callgrind --toggle-collect='*MeasuredRun*'
// pipeline_instructions engine|direct|direct-pcm16 SECONDS`. Loading and arranging are left
// uncounted.
#include <exception>
#include <iostream>
#include <string>

#include "BenchDocuments.h"
#include "BenchSamples.h"
#include "DirectDecoder.h"
#include "EnginePipeline.h"

namespace {

// Must stay out of line and keep MeasuredRun in its name: callgrind switches counting on and off
// at entry to and exit from functions that match the pattern, and inlined code would leave no such
// function.
__attribute__((noinline)) std::int64_t MeasuredRunEngine(CLuSeamlessEngine& engine) {
    return bench::PlayToPcm16(engine);
}

__attribute__((noinline)) std::int64_t MeasuredRunDirect(const std::vector<std::string>& files,
                                                         std::int64_t samplesPerChannel,
                                                         bench::DirectOutput output) {
    return bench::DecodeDirectly(files, samplesPerChannel, output);
}

}  // namespace

int main(int argc, char** argv) {
    // A wrong argument count yields an empty mode, which fails the test below, so argv[2] is read
    // only when it exists.
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode != "engine" && mode != "direct" && mode != "direct-pcm16") {
        std::cerr << "usage: pipeline_instructions engine|direct|direct-pcm16 SECONDS\n";
        return 2;
    }
    try {
        // Text that is no number, or one out of range, makes stod throw; the handler below prints
        // the message and returns 1.
        const double seconds = std::stod(argv[2]);
        CLuSeamlessEngine engine;
        if (engine.Load(bench::Widen(bench::PipelineDocument()).c_str()).failed !=
            StartStep::None) {
            std::cerr << "cannot load the pipeline piece\n";
            return 1;
        }
        REFERENCE_TIME duration = 0;
        // Replaces the document's default duration, and must come before ArrangedFiles, which
        // reads the arrangement as it stands.
        if (!SecondsToReferenceTime(seconds, duration) || !engine.SetDuration(duration)) {
            std::cerr << "cannot arrange " << seconds << " s\n";
            return 1;
        }
        // The cast drops a fraction of a sample, so the length is rounded down.
        const std::int64_t samplesPerChannel =
            static_cast<std::int64_t>(seconds * bench::kSampleRate);
        // ArrangedFiles is evaluated as an argument, before MeasuredRunDirect is entered, so
        // building the list stays outside the counted instructions.
        const std::int64_t result =
            mode == "engine"
                ? MeasuredRunEngine(engine)
                : MeasuredRunDirect(bench::ArrangedFiles(engine), samplesPerChannel,
                                    mode == "direct" ? bench::DirectOutput::kPlanarFloat
                                                     : bench::DirectOutput::kPcm16);
        if (result < 0) {
            std::cerr << mode << ": playback failed\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
