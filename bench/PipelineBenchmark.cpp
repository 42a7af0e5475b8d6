// Producing a 10-minute piece through the engine and the 16-bit conversion, against decoding
// the same frames with FAAD2 alone.
#include <benchmark/benchmark.h>

#include <exception>
#include <memory>

#include "BenchDocuments.h"
#include "BenchSamples.h"
#include "DirectDecoder.h"
#include "EnginePipeline.h"

// The decoder library beside the program: the FAAD2 stand-in in bin/, the libavcodec one in
// bin/avdec/.
#ifndef LUSEAMLESS_BENCH_DECODER
#define LUSEAMLESS_BENCH_DECODER "faad"
#endif

namespace {

constexpr double kPieceSeconds = 600.0;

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
            auto loaded = std::make_unique<Piece>();
            loaded->engine.InitEngine(bench::Widen(bench::PipelineDocument()).c_str());
            loaded->files = bench::PlayListFiles(loaded->engine);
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
        if (values != piece->samplesPerChannel * bench::kChannels) {
            state.SkipWithError("the engine did not deliver the piece");
            return;
        }
    }
    ReportRealTime(state);
}

void Faad(benchmark::State& state, bench::FaadOutput output) {
    Piece* piece = LoadedPiece(state);
    if (piece == nullptr) {
        return;
    }
    for (auto _ : state) {
        if (bench::DecodeWithFaad(piece->files, piece->samplesPerChannel, output) < 0) {
            state.SkipWithError("FAAD2 failed");
            return;
        }
    }
    ReportRealTime(state);
}

BENCHMARK(Engine)
    ->Name("pipeline/engine_pcm16/" LUSEAMLESS_BENCH_DECODER)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Faad, float, bench::FaadOutput::kFloat)
    ->Name("pipeline/faad_float")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Faad, pcm16, bench::FaadOutput::kPcm16)
    ->Name("pipeline/faad_pcm16")
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
