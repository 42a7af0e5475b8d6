// Seek to t inside a 60-second sample, against decoding that sample from its start to t with
// FAAD2 alone; with 1, 100 and 10,000 play-list entries before the sample.
#include <benchmark/benchmark.h>

#include <exception>
#include <map>
#include <memory>

#include "BenchDocuments.h"
#include "BenchSamples.h"
#include "DirectDecoder.h"

namespace {

struct SeekPiece {
    CLuSeamlessEngine engine;
    REFERENCE_TIME longSampleStart = 0;
};

// A started piece whose play list holds `entries` short samples before the long one.
SeekPiece* StartedPiece(benchmark::State& state, std::int64_t entries) {
    static std::map<std::int64_t, std::unique_ptr<SeekPiece>> pieces;
    auto& piece = pieces[entries];
    if (piece != nullptr) {
        return piece.get();
    }
    try {
        auto started = std::make_unique<SeekPiece>();
        CLuSeamlessEngine& engine = started->engine;
        engine.InitEngine(bench::Widen(bench::SeekDocument()).c_str());
        const REFERENCE_TIME shortSample = engine.SampleDuration(engine.Document().IntroSampleId);
        started->longSampleStart = entries * shortSample;
        if (!engine.SetDuration(started->longSampleStart + 1) ||
            engine.GetPlayList().size() != static_cast<std::size_t>(entries) + 1 ||
            engine.GetPlayList().back() != bench::kLongSample || !engine.StartPlayback()) {
            state.SkipWithError("cannot arrange the seek piece");
            return nullptr;
        }
        piece = std::move(started);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
    return piece.get();
}

void Seek(benchmark::State& state) {
    SeekPiece* piece = StartedPiece(state, state.range(0));
    if (piece == nullptr) {
        return;
    }
    const REFERENCE_TIME target = piece->longSampleStart + state.range(1) * kUnitsPerSecond;
    for (auto _ : state) {
        if (!piece->engine.Seek(target)) {
            state.SkipWithError("Seek failed");
            return;
        }
    }
}

void DecodeTo(benchmark::State& state) {
    std::vector<std::string> files;
    try {
        files = {bench::LongSampleFile()};
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const std::int64_t samples = state.range(0) * bench::kSampleRate;
    for (auto _ : state) {
        if (bench::DecodeWithFaad(files, samples, bench::FaadOutput::kFloat) < 0) {
            state.SkipWithError("FAAD2 failed");
            return;
        }
    }
}

BENCHMARK(Seek)
    ->Name("seek/engine")
    ->ArgNames({"entries", "t"})
    ->ArgsProduct({{1, 100, 10000}, {1, 10, 30, 59}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(DecodeTo)
    ->Name("seek/faad_decode_to")
    ->ArgName("t")
    ->Args({1})
    ->Args({10})
    ->Args({30})
    ->Args({59})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
