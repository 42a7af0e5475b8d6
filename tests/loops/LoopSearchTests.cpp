#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "LoopSearch.h"
#include "SyntheticMusic.h"
#include "TrackAnalysis.h"

namespace {

loops::Track MonoOf(std::vector<float> samples) {
    loops::Track t;
    t.mono = std::move(samples);
    t.sampleRate = music::kRate;
    return t;
}

void Print(const char* what, const loops::TrackAnalysis& a, const std::vector<loops::LoopCandidate>& found) {
    std::printf("%s: bpm %.3f beats %zu end %d jitter %.1f ms\n", what, a.BeatsPerMinute(), a.beats.size(), static_cast<int>(a.end), a.variation.beatJitter * 1000);
    for (const auto& c : found) {
        std::printf("  %lld..%lld (%lld) beats %.2f score %.1f rep %.2f match %.2f (%.3f) spec %.2f loud %.2f harm %.2f beat %.2f (%.1f ms) outro %lld\n",
                    static_cast<long long>(c.loopStart), static_cast<long long>(c.loopEnd), static_cast<long long>(c.Length()), c.beats, c.score, c.repetition,
                    c.seam.match, c.seam.correlation, c.seam.spectral, c.seam.loudness, c.seam.harmony, c.seam.beat,
                    c.seam.beatShift * 1000, c.outro ? static_cast<long long>(c.outro->start) : -1LL);
    }
}

TEST(Explore, ExactRepeat) {
    const music::Style style{44100.0 * 60.0 / 113.0, 3};
    const std::vector<float> piece = music::Bars(style, 0, 12, 0);
    const auto a = static_cast<std::int64_t>(std::llround(9.5 * style.beat)) + 37;
    const auto p = static_cast<std::int64_t>(std::llround(8 * style.beat));
    std::vector<float> track;
    music::Append(track, piece, 0, a + p);
    music::Append(track, piece, a, a + p);
    music::Append(track, piece, a, a + p / 2);
    const std::vector<float> end = music::FinalChord(style, 4 * music::kRate);
    music::Append(track, end, 0, static_cast<std::int64_t>(end.size()));
    std::printf("expect %lld..%lld\n", static_cast<long long>(a), static_cast<long long>(a + p));
    const loops::TrackAnalysis analysis = loops::AnalyseTrack(MonoOf(track));
    Print("exact", analysis, loops::FindLoops(analysis, {}));
}

TEST(Explore, Noise) {
    const loops::TrackAnalysis analysis = loops::AnalyseTrack(MonoOf(music::WhiteNoise(30 * music::kRate, 7)));
    Print("noise", analysis, loops::FindLoops(analysis, {}));
    const loops::TrackAnalysis chirp = loops::AnalyseTrack(MonoOf(music::Chirp(30 * music::kRate, 100, 4000)));
    Print("chirp", chirp, loops::FindLoops(chirp, {}));
}

}  // namespace

namespace {
TEST(Explore, ThreeMinutes) {
    const music::Style style{44100.0 * 60.0 / 124.0, 5};
    const std::vector<float> piece = music::Bars(style, 0, 100, 0);
    std::vector<float> track;
    music::Append(track, piece, 0, static_cast<std::int64_t>(piece.size()));
    track.resize(180 * music::kRate);
    const auto t0 = std::chrono::steady_clock::now();
    const loops::TrackAnalysis analysis = loops::AnalyseTrack(MonoOf(track));
    const auto t1 = std::chrono::steady_clock::now();
    const auto found = loops::FindLoops(analysis, {});
    const auto t2 = std::chrono::steady_clock::now();
    std::printf("analyse %.3f s, find %.3f s\n", std::chrono::duration<double>(t1 - t0).count(),
                std::chrono::duration<double>(t2 - t1).count());
    Print("3min", analysis, found);
}
}  // namespace

namespace {
// intro, R R (8 beats, exact), then Q (16 beats) and a false copy of it, then an ending.
std::vector<float> FalseRepeat(bool click, std::int64_t& r, std::int64_t& p) {
    const music::Style style{44100.0 * 60.0 / 118.0, 9};
    const std::vector<float> piece = music::Bars(style, 0, 20, 0);
    const std::vector<float> other = music::Bars({style.beat, 21}, 0, 20, 0);
    r = static_cast<std::int64_t>(std::llround(8 * style.beat)) + 1001;
    p = static_cast<std::int64_t>(std::llround(8 * style.beat));
    const auto q = static_cast<std::int64_t>(std::llround(16 * style.beat));
    const auto q0 = static_cast<std::int64_t>(std::llround(8 * style.beat));
    std::vector<float> track;
    music::Append(track, piece, 0, r + p);
    music::Append(track, piece, r, r + p);
    const std::int64_t firstQ = static_cast<std::int64_t>(track.size());
    music::Append(track, other, 0, q0 + q);
    if (click) {
        // Different music from there on, with the same loud click 16 beats apart.
        music::Append(track, other, q0 + q, q0 + 2 * q);
        for (std::int64_t at : {firstQ + q0 + 300, firstQ + q0 + q + 300}) {
            for (int i = 0; i < 40; ++i) {
                music::PlantClick(track, at + i * 2);
            }
        }
    } else {
        music::Append(track, other, q0 + q, q0 + q + static_cast<std::int64_t>(0.04 * music::kRate));
        music::Append(track, other, q0, q0 + q);
    }
    music::Append(track, other, q0 + q, q0 + q + 2 * q0);
    const std::vector<float> end = music::FinalChord(style, 4 * music::kRate);
    music::Append(track, end, 0, static_cast<std::int64_t>(end.size()));
    return track;
}

TEST(Explore, FalseRepeats) {
    for (bool click : {true, false}) {
        std::int64_t r = 0;
        std::int64_t p = 0;
        const loops::TrackAnalysis analysis = loops::AnalyseTrack(MonoOf(FalseRepeat(click, r, p)));
        std::printf("expect %lld..%lld\n", static_cast<long long>(r), static_cast<long long>(r + p));
        Print(click ? "click" : "40 ms", analysis, loops::FindLoops(analysis, {}));
    }
}
}  // namespace
