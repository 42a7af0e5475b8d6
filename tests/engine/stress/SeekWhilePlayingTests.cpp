// One thread produces blocks while another repositions at random times, both under one lock as
// the pin's streaming thread and seeking calls hold its seeking lock. Every value delivered must
// be the one straight play delivers at that position: after each Seek the stream continues
// exactly from its target, and after the last one it plays on to the exact end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "EngineFixtures.h"

namespace {

constexpr int kSeeks = 300;
constexpr std::uint32_t kRate = 44100;
constexpr std::uint32_t kChannels = 2;

// Frames of 1024 samples in each sample file.
const std::map<SampleId, int> kFrames = {{1, 30}, {2, 30}, {3, 40}, {4, 25}};

void WritePiece(Playlist& playlist) {
    for (const auto& [id, frames] : kFrames) {
        playlist.Sample(id, AdtsFile(frames, static_cast<std::uint32_t>(id) * 100));
    }
    playlist.Intro(1).Outro(2).Sequence("3,4").Sequence("4").Meta("DefaultDuration", "3");
}

// Where straight play stands at t, in values.
std::int64_t ValuesUpTo(REFERENCE_TIME t) {
    return FramesBefore(t, kRate) * kChannels;
}

// Seek targets: the starts of entries, times in the last frame of an entry, and any time.
std::vector<REFERENCE_TIME> Targets(const CLuSeamlessEngine& engine) {
    const REFERENCE_TIME end = engine.RequestedDuration();
    const REFERENCE_TIME lastFrame = 1024 * kUnitsPerSecond / kRate;
    std::vector<REFERENCE_TIME> starts;
    for (const ArrangedEntry& entry : engine.Arranged().entries) {
        starts.push_back(entry.start);
    }
    std::mt19937 random(7);
    std::vector<REFERENCE_TIME> targets;
    for (int i = 0; i < kSeeks; ++i) {
        REFERENCE_TIME near = starts[random() % starts.size()];
        REFERENCE_TIME t = 0;
        switch (i % 4) {
            case 0:
                t = near;
                break;
            case 1:
                t = near - 1 - static_cast<REFERENCE_TIME>(random() % lastFrame);
                break;
            default:
                t = static_cast<REFERENCE_TIME>(random() % static_cast<std::uint64_t>(end));
                break;
        }
        if (t >= 0 && t < end) {
            targets.push_back(t);
        }
    }
    return targets;
}

TEST(SeekWhilePlaying, OutputAfterEverySeekIsStraightPlayFromItsTarget) {
    Playlist playlist;
    WritePiece(playlist);
    const std::wstring path = playlist.Write();

    CLuSeamlessEngine straightEngine;
    ASSERT_TRUE(straightEngine.Start(path.c_str(), 0, 0).Started());
    const std::vector<float> straight = PlayToEnd(straightEngine);
    ASSERT_EQ(static_cast<std::int64_t>(straight.size()), 3 * kRate * kChannels);

    CLuSeamlessEngine engine;
    ASSERT_TRUE(engine.Start(path.c_str(), 0, 0).Started());
    const std::vector<REFERENCE_TIME> targets = Targets(engine);

    std::mutex seekingLock;
    // Guarded by seekingLock.
    std::int64_t position = 0;
    std::int64_t mismatches = 0;
    std::int64_t checkedValues = 0;
    int failures = 0;
    int refusedSeeks = 0;
    bool atEnd = false;
    std::atomic<bool> seeking{true};

    std::thread producer([&] {
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(seekingLock);
                DecodedBlock block{};
                int result = engine.ProduceBlock(block);
                if (result == kBlockDelivered) {
                    for (std::int32_t i = 0; i < block.sampleCount; ++i, ++position) {
                        bool inside = position < static_cast<std::int64_t>(straight.size());
                        if (!inside ||
                            block.samples[i] != straight[static_cast<std::size_t>(position)]) {
                            ++mismatches;
                        }
                    }
                    checkedValues += block.sampleCount;
                    continue;
                }
                if (result == kBlockFailed) {
                    ++failures;
                    return;
                }
                mismatches += position != static_cast<std::int64_t>(straight.size()) ? 1 : 0;
                atEnd = true;
                if (!seeking) {
                    return;
                }
            }
            // At the end of the stream the streaming thread would idle until repositioned.
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    std::thread seeker([&] {
        std::mt19937 random(11);
        for (REFERENCE_TIME t : targets) {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 1500));
            std::lock_guard<std::mutex> lock(seekingLock);
            if (engine.Seek(t)) {
                position = ValuesUpTo(t);
                atEnd = false;
            } else {
                ++refusedSeeks;
            }
        }
        seeking = false;
    });
    seeker.join();
    producer.join();

    EXPECT_GT(targets.size(), static_cast<std::size_t>(kSeeks * 3 / 4));
    EXPECT_EQ(refusedSeeks, 0);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(mismatches, 0);
    EXPECT_TRUE(atEnd);
    EXPECT_GE(checkedValues, static_cast<std::int64_t>(straight.size()));
}

}  // namespace
