// Handles live and die without leaving anything behind, and handles on different threads do not
// disturb one another. Run under AddressSanitizer (leaks) and ThreadSanitizer (races) by the
// sanitizer presets.

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

// The sanitizers' allocators count exactly the bytes held; glibc's counts the freed blocks in its
// per-thread caches as held, so the plain build checks the descriptors alone.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LUSEAMLESS_EXACT_HEAP 1
// The sanitizer runtime's count; GCC ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "LibraryFixtures.h"

namespace {

#ifdef LUSEAMLESS_EXACT_HEAP
std::size_t HeapInUse() {
    return __sanitizer_get_current_allocated_bytes();
}
#endif

std::size_t OpenFileDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

TEST(LibraryLifetime, AThousandOpenReadCloseCyclesLeaveNothingOpenOrAllocated) {
    const std::string demo = DemoPlaylist();
    std::vector<std::int16_t> values(4096 * 2);
    std::size_t count = 0;
    // The first cycles load what stays loaded: the decoder library, the C library's caches.
    std::size_t descriptors = 0;
    [[maybe_unused]] std::size_t heap = 0;
    for (int cycle = 0; cycle < 1000; ++cycle) {
        luseamless* piece = nullptr;
        ASSERT_EQ(luseamless_open(demo.c_str(), &piece), LUSEAMLESS_OK) << luseamless_error(piece);
        // Reads that cross into the second file, and a seek into the last one.
        ASSERT_EQ(luseamless_set_duration(piece, 30 * LUSEAMLESS_UNITS_PER_SECOND), LUSEAMLESS_OK);
        ASSERT_EQ(luseamless_seek_time(piece, (cycle % 30) * LUSEAMLESS_UNITS_PER_SECOND),
                  LUSEAMLESS_OK);
        for (int read = 0; read < 3; ++read) {
            ASSERT_EQ(luseamless_read_s16(piece, values.data(), 4096, &count), LUSEAMLESS_OK);
        }
        ASSERT_EQ(luseamless_close(piece), LUSEAMLESS_OK);
        if (cycle == 9) {
            descriptors = OpenFileDescriptors();
#ifdef LUSEAMLESS_EXACT_HEAP
            heap = HeapInUse();
#endif
        }
    }
    EXPECT_EQ(OpenFileDescriptors(), descriptors);
#ifdef LUSEAMLESS_EXACT_HEAP
    // A leak of a few bytes a cycle would show as kilobytes.
    const std::size_t held = HeapInUse();
    EXPECT_LT(held, heap + 4096) << held - heap << " bytes more";
#endif
}

TEST(LibraryLifetime, FailedOpeningsLeaveNothingOpen) {
    TempFolder folder;
    const std::string broken = folder.Write("broken.xml", "<QuorScalableAudio><Sample");
    const std::size_t descriptors = OpenFileDescriptors();
    for (int cycle = 0; cycle < 200; ++cycle) {
        luseamless* piece = nullptr;
        EXPECT_NE(luseamless_open(broken.c_str(), &piece), LUSEAMLESS_OK);
        EXPECT_EQ(luseamless_close(piece), LUSEAMLESS_OK);
    }
    EXPECT_EQ(OpenFileDescriptors(), descriptors);
}

TEST(LibraryThreads, HandlesOnDifferentThreadsPlayAsAlone) {
    const std::vector<std::string> options[] = {
        {"-d", "20"}, {"-d", "15", "-s", "3"}, {"-d", "25", "-f", "0"}, {"-s", "80"}};
    std::vector<std::vector<std::int16_t>> expected;
    for (const auto& option : options) {
        Handle alone;
        OpenAsRendered(alone, DemoPlaylist(), option);
        expected.push_back(ReadAll(alone.Get(), 4096));
    }
    std::vector<std::vector<std::int16_t>> played(std::size(options));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < std::size(options); ++i) {
        threads.emplace_back([&, i] {
            Handle piece;
            OpenAsRendered(piece, DemoPlaylist(), options[i]);
            played[i] = ReadAll(piece.Get(), 1000 + 37 * i);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (std::size_t i = 0; i < std::size(options); ++i) {
        EXPECT_TRUE(played[i] == expected[i]) << "handle " << i;
    }
}

// One handle may pass from thread to thread between calls.
TEST(LibraryThreads, AHandlePassesBetweenThreads) {
    Handle alone;
    OpenAsRendered(alone, DemoPlaylist(), {"-d", "10"});
    const std::vector<std::int16_t> expected = ReadAll(alone.Get(), 4096);
    Handle piece;
    OpenAsRendered(piece, DemoPlaylist(), {"-d", "10"});
    std::vector<std::int16_t> played;
    std::vector<std::int16_t> values(3000 * 2);
    std::size_t count = 0;
    luseamless_status status = LUSEAMLESS_OK;
    while (status == LUSEAMLESS_OK) {
        std::thread([&] {
            status = luseamless_read_s16(piece.Get(), values.data(), 3000, &count);
            if (status == LUSEAMLESS_OK) {
                played.insert(played.end(), values.begin(), values.begin() + count * 2);
            }
        }).join();
    }
    EXPECT_EQ(status, LUSEAMLESS_END);
    EXPECT_TRUE(played == expected);
}

}  // namespace
