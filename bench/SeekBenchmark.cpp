// Seek to t inside a 60-second sample, with 1, 100 and 10,000 arranged entries before the
// sample, and the first block played from there; against the floor of such a seek: opening the
// file and a decoder, walking the frame headers to the frame that holds t, and decoding the
// frame before it (the warm-up) and that frame.
#include <benchmark/benchmark.h>

#include <exception>
#include <map>
#include <memory>

#include "AdtsFrameReader.h"
#include "BenchDocuments.h"
#include "BenchSamples.h"
#include "DecoderLibrary.h"
#include "StartUpSamples.h"

namespace {

struct SeekPiece {
    CLuSeamlessEngine engine;
    REFERENCE_TIME longSampleStart = 0;
};

// A started piece whose arrangement holds `entries` short samples before the long one, and the
// outro after it, so that a block follows every target.
SeekPiece* StartedPiece(benchmark::State& state, std::int64_t entries) {
    static std::map<std::int64_t, std::unique_ptr<SeekPiece>> pieces;
    auto& piece = pieces[entries];
    if (piece != nullptr) {
        return piece.get();
    }
    try {
        auto started = std::make_unique<SeekPiece>();
        CLuSeamlessEngine& engine = started->engine;
        const std::wstring document = bench::Widen(bench::SeekDocument(static_cast<int>(entries)));
        if (engine.Load(document.c_str()).failed != StartStep::None) {
            state.SkipWithError("cannot load the seek piece");
            return nullptr;
        }
        const PieceMaterial& material = engine.Material();
        const REFERENCE_TIME shortSample = material.SampleDuration(material.intro);
        const auto longEntry = static_cast<std::size_t>(entries);
        if (!engine.SetDuration(2 * shortSample + material.sequences.at(0).duration) ||
            engine.Arranged().entries.size() != longEntry + 2 ||
            engine.Arranged().entries[longEntry].sampleId != bench::kLongSample) {
            state.SkipWithError("cannot arrange the seek piece");
            return nullptr;
        }
        started->longSampleStart = engine.Arranged().entries[longEntry].start;
        if (!engine.StartPlayback()) {
            state.SkipWithError("cannot start the seek piece");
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
    DecodedBlock block{};
    for (auto _ : state) {
        if (!piece->engine.Seek(target) || piece->engine.ProduceBlock(block) != kBlockDelivered) {
            state.SkipWithError("Seek failed");
            return;
        }
    }
}

// Per channel: the samples every file starts with that playback leaves out, after the first
// frame's, and the samples of a frame.
constexpr std::int64_t kPrimingSamples = startup::kPrimingSamples;
constexpr std::int64_t kFrameSamples = kAdtsFrameSamples;

void Floor(benchmark::State& state) {
    std::wstring path;
    DecoderLibrary library;
    try {
        path = bench::Widen(bench::LongSampleFile());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    if (library.LoadDecoderLibrary() != DecoderBinding::Bound) {
        state.SkipWithError("cannot load the decoder library");
        return;
    }
    // The first frame yields nothing; sample s of playback comes out of the frame after it
    // that holds decoded sample s + priming.
    const std::int64_t target = state.range(0) * bench::kSampleRate;
    const std::int64_t targetFrame = 1 + (target + kPrimingSamples) / kFrameSamples;
    const unsigned char reserved[RBDEC_RESERVED_SIZE] = {};
    AdtsFrameReader reader{};
    unsigned char frames[2][kAdtsBufferSize];
    for (auto _ : state) {
        reader.Reset();
        void* handle = nullptr;
        if (!reader.OpenFile(path) ||
            library.openAdts(&handle, reader.readBuffer, reader.bytesBuffered, reserved) != 0) {
            state.SkipWithError("cannot open the sample");
            return;
        }
        std::int32_t length[2] = {};
        std::int32_t samples = 0;
        bool decoded = true;
        for (std::int64_t i = 0; i + 1 < targetFrame && decoded; ++i) {
            decoded = reader.SkipFrame(length[0], samples);
        }
        for (int i = 0; i < 2 && decoded; ++i) {
            DecodedBlock block{};
            decoded = reader.TakeFrame(frames[i], length[i], samples) &&
                      library.decodeFrame(handle, frames[i], length[i], &block, reserved) == 0;
        }
        library.close(handle);
        reader.Close();
        if (!decoded) {
            state.SkipWithError("cannot decode the sample");
            return;
        }
    }
    library.FreeDecoderLibrary();
}

BENCHMARK(Seek)
    ->Name("seek/engine")
    ->ArgNames({"entries", "t"})
    ->ArgsProduct({{1, 100, 10000}, {1, 10, 30, 59}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Floor)
    ->Name("seek/floor")
    ->ArgName("t")
    ->Args({1})
    ->Args({10})
    ->Args({30})
    ->Args({59})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
