// Loading documents of 10, 100 and 1,000 sample files, warm cache, as bytes of sample files
// measured per second.
#include <benchmark/benchmark.h>

#include <exception>

#include "BenchDocuments.h"
#include "BenchSamples.h"

namespace {

void Load(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::wstring document;
    std::int64_t bytes = 0;
    try {
        document = bench::Widen(bench::ManyFilesDocument(count));
        bytes = bench::ManyFilesBytes(count);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    // Reads every file once, so that the runs measure a warm cache.
    CLuSeamlessEngine warmUp;
    if (warmUp.Load(document.c_str()).failed != StartStep::None) {
        state.SkipWithError("Load failed");
        return;
    }
    for (auto _ : state) {
        CLuSeamlessEngine engine;
        if (engine.Load(document.c_str()).failed != StartStep::None) {
            state.SkipWithError("Load failed");
            return;
        }
    }
    state.SetBytesProcessed(bytes * state.iterations());
    state.counters["sample_bytes"] = static_cast<double>(bytes);
}

BENCHMARK(Load)
    ->Name("load/engine_load")
    ->ArgName("files")
    ->Args({10})
    ->Args({100})
    ->Args({1000})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
