// InitEngine for documents of 10, 100 and 1,000 sample files, warm cache, as bytes of sample
// files measured per second.
#include <benchmark/benchmark.h>

#include <exception>

#include "BenchDocuments.h"
#include "BenchSamples.h"

namespace {

void InitEngine(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::wstring document;
    std::int64_t bytes = 0;
    try {
        document = bench::Widen(bench::ManyFilesDocument(count));
        bytes = bench::ManyFilesBytes(count);
        // Reads every file once, so that the runs measure a warm cache.
        CLuSeamlessEngine warmUp;
        warmUp.InitEngine(document.c_str());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    for (auto _ : state) {
        CLuSeamlessEngine engine;
        try {
            engine.InitEngine(document.c_str());
        } catch (const std::exception&) {
            state.SkipWithError("InitEngine failed");
            return;
        }
    }
    state.SetBytesProcessed(bytes * state.iterations());
    state.counters["sample_bytes"] = static_cast<double>(bytes);
}

BENCHMARK(InitEngine)
    ->Name("load/init_engine")
    ->ArgName("files")
    ->Args({10})
    ->Args({100})
    ->Args({1000})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
