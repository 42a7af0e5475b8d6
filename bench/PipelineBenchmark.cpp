// Producing a 10-minute piece through the engine and the 16-bit conversion, against decoding
// the same frames with libavcodec alone.
#include <benchmark/benchmark.h>

#include <exception>
#include <memory>

#include "BenchDocuments.h"
#include "BenchSamples.h"
#include "DirectDecoder.h"
#include "EnginePipeline.h"

// The decoder library beside the program: the libavcodec one in bin/, the FAAD2 one in
// bin/faad2/.
#ifndef LUSEAMLESS_BENCH_DECODER
#define LUSEAMLESS_BENCH_DECODER "libavcodec"
#endif

namespace {

// Must match the document's own default duration of 600 s, because LoadedPiece never calls
// SetDuration. Both the expected sample count and the real-time rate rest on it.
constexpr double kPieceSeconds = 600.0;

// What the three benchmarks share: the loaded engine, the files of its arrangement in playing
// order, and the length per channel that a full playing must reach.
struct Piece {
    CLuSeamlessEngine engine;
    std::vector<std::string> files;
    std::int64_t samplesPerChannel = 0;
};

// Loaded once: the document's own arrangement is the 10-minute piece.
Piece* LoadedPiece(benchmark::State& state) {
    static std::unique_ptr<Piece> piece;
    if (piece == nullptr) {
        try {
            // Built in a local and moved into the static at the end, so a failed or throwing load
            // leaves the static null and the next benchmark tries again.
            auto loaded = std::make_unique<Piece>();
            const std::wstring document = bench::Widen(bench::PipelineDocument());
            if (loaded->engine.Load(document.c_str()).failed != StartStep::None) {
                state.SkipWithError("cannot load the pipeline piece");
                return nullptr;
            }
            loaded->files = bench::ArrangedFiles(loaded->engine);
            loaded->samplesPerChannel =
                static_cast<std::int64_t>(kPieceSeconds * bench::kSampleRate);
            piece = std::move(loaded);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return nullptr;
        }
    }
    return piece.get();
}

void ReportRealTime(benchmark::State& state) {
    // kIsRate divides the value by the measured time: 3 iterations in 2 s give 3 * 600 / 2 = 900
    // times real time.
    state.counters["x_real_time"] = benchmark::Counter(
        kPieceSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void Engine(benchmark::State& state) {
    Piece* piece = LoadedPiece(state);
    if (piece == nullptr) {
        return;
    }
    for (auto _ : state) {
        const std::int64_t values = bench::PlayToPcm16(piece->engine);
        // The count covers all channels, hence the factor kChannels. A piece even one value short
        // or long ends the benchmark with an error, so a partial playing is never reported as a
        // fast one.
        if (values != piece->samplesPerChannel * bench::kChannels) {
            state.SkipWithError("the engine did not deliver the piece");
            return;
        }
    }
    ReportRealTime(state);
}

// Takes its file list from the engine's arrangement, so a sample that recurs in the piece is
// decoded again at each place.
void Direct(benchmark::State& state, bench::DirectOutput output) {
    Piece* piece = LoadedPiece(state);
    if (piece == nullptr) {
        return;
    }
    for (auto _ : state) {
        if (bench::DecodeDirectly(piece->files, piece->samplesPerChannel, output) < 0) {
            state.SkipWithError("libavcodec failed");
            return;
        }
    }
    ReportRealTime(state);
}

// The decoder name is joined to the benchmark name as adjacent string literals, so the macro must
// expand to a quoted literal.
BENCHMARK(Engine)
    ->Name("pipeline/engine_pcm16/" LUSEAMLESS_BENCH_DECODER)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Direct, float, bench::DirectOutput::kPlanarFloat)
    ->Name("pipeline/libavcodec_alone")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Direct, pcm16, bench::DirectOutput::kPcm16)
    ->Name("pipeline/libavcodec_pcm16")
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
