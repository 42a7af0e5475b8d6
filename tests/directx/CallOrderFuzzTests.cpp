// The call-order fuzzer: two host threads make random calls on the filter in Wine's filter
// graph, from seeds. No call may crash or hang, and every answer must match what happened: a
// call that changes the filter is checked against what the filter reports before and after it.
// A failure prints the calls as they were made, and the settings of LUSEAMLESS_CALL_ORDER_SEED
// and LUSEAMLESS_CALL_ORDER_REPLAY that make the test carry out those calls instead, in that
// order, on one thread.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "CallOrderHost.h"
#include "EngineRender.h"
#include "Watchdog.h"

namespace {

constexpr unsigned kSeedGroups = 4;
constexpr int kSequencesPerGroup = 150;
constexpr int kCallsPerThread = 40;
// The first thread loads the document within its first calls, so that most calls meet a piece.
constexpr int kLoadWithin = 8;

using ThreadCalls = std::array<std::vector<Call>, 2>;

ThreadCalls DrawSequence(unsigned seed) {
    ThreadCalls threads;
    for (std::size_t thread = 0; thread < threads.size(); ++thread) {
        std::mt19937 random(seed * 2 + static_cast<unsigned>(thread));
        for (int i = 0; i < kCallsPerThread; ++i) {
            threads[thread].push_back(DrawCall(random));
        }
        if (thread == 0) {
            const int at = std::uniform_int_distribution<int>(0, kLoadWithin - 1)(random);
            threads[thread].insert(threads[thread].begin() + at, Call{CallKind::Load});
        }
    }
    return threads;
}

// Carries out the calls of both threads at once on a new filter, then lets go of everything;
// gives what went wrong, with the calls as they were made.
std::string RunSequence(const FilterModule& module, const ThreadCalls& threads, unsigned seed) {
    CallOrderHost host(module, ToneDocument());
    std::array<std::vector<ComPtr<IUnknown>>, 2> held;
    std::array<std::string, 2> failures;
    std::atomic<bool> failed{false};
    const auto drive = [&](std::size_t thread) {
        ComApartment apartment;
        for (const Call& call : threads[thread]) {
            if (failed) {
                return;
            }
            const std::string problem = host.Carry(thread == 0 ? 'A' : 'B', call, held[thread]);
            if (!problem.empty()) {
                failures[thread] = CallText(call) + ": " + problem;
                failed = true;
            }
        }
    };
    std::thread second(drive, 1);
    drive(0);
    second.join();
    std::vector<ComPtr<IUnknown>> references = held[0];
    references.insert(references.end(), held[1].begin(), held[1].end());
    held = {};
    std::mt19937 random(seed);
    const std::string letGo = host.LetGo(random, references);
    std::string failure = !failures[0].empty()   ? "A: " + failures[0]
                          : !failures[1].empty() ? "B: " + failures[1]
                          : letGo.empty()        ? ""
                                                 : "letting go: " + letGo;
    if (failure.empty()) {
        return {};
    }
    return failure + "\ncalls made:\n" + host.Log() +
           "to carry them out again on one thread, set LUSEAMLESS_CALL_ORDER_SEED=" +
           std::to_string(seed) + " LUSEAMLESS_CALL_ORDER_REPLAY='" + host.Replay() + "'";
}

class CallOrderFuzz : public ::testing::TestWithParam<unsigned> {
  protected:
    ComApartment apartment;
    Watchdog watchdog{150000};
    FilterModule module;
};

TEST_P(CallOrderFuzz, NoCallCrashesHangsOrAnswersUntrue) {
    ASSERT_TRUE(module.Loaded());
    if (const char* given = std::getenv("LUSEAMLESS_CALL_ORDER_REPLAY")) {
        const std::optional<std::vector<Call>> calls = ParseCalls(given);
        ASSERT_TRUE(calls.has_value()) << "LUSEAMLESS_CALL_ORDER_REPLAY does not read as calls";
        // The seed orders the last releases.
        const char* seed = std::getenv("LUSEAMLESS_CALL_ORDER_SEED");
        const unsigned letGoSeed =
            seed != nullptr ? static_cast<unsigned>(std::strtoul(seed, nullptr, 10)) : GetParam();
        const std::string failure = RunSequence(module, {*calls, {}}, letGoSeed);
        EXPECT_TRUE(failure.empty()) << failure;
        return;
    }
    for (int sequence = 0; sequence < kSequencesPerGroup; ++sequence) {
        const unsigned seed = GetParam() * 1000 + static_cast<unsigned>(sequence);
        const std::string failure = RunSequence(module, DrawSequence(seed), seed);
        ASSERT_TRUE(failure.empty()) << "seed " << seed << ", " << failure;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, CallOrderFuzz, ::testing::Range(1u, 1u + kSeedGroups));

}  // namespace
