// A thousand lives of the filter in Wine's filter graph, one after another: made by the module's
// class factory, loaded, connected, played to the end and released. The process's memory and
// handles stay where they stood after a warm-up, and the module may unload at the end.
#include <gtest/gtest.h>

#include <vector>

#include "EngineRender.h"
#include "FixtureSignals.h"
#include "PlaybackGraph.h"
#include "ProcessUsage.h"
#include "RealFixtures.h"

namespace {

constexpr int kWarmUpCycles = 50;
constexpr int kCycles = 1000;

std::wstring MonoDocument() {
    const std::string path = RealFixturePath(fixtures::kMonoDocument);
    return std::wstring(path.begin(), path.end());
}

// One life of the filter, from creation to its last release, in the graph manager given.
void PlayOneLife(const FilterModule& module, IGraphBuilder* manager, const EngineRender& expected) {
    PlaybackGraph graph(module, MonoDocument(), 0, manager);
    ASSERT_EQ(graph.loaded, S_OK);
    ASSERT_EQ(graph.Connect(), S_OK);
    ASSERT_TRUE(graph.RunToCompletion(10000));
    std::vector<CollectedSample> samples;
    std::vector<std::int16_t> pcm;
    graph.Take(samples, pcm);
    ASSERT_TRUE(pcm == expected.pcm) << pcm.size() << " values, expected " << expected.pcm.size();
}

TEST(LifecycleSoak, ThousandLivesLeaveMemoryAndHandlesFlatAndTheModuleUnloadable) {
    ComApartment apartment;
    Watchdog watchdog(280000);
    FilterModule module;
    ASSERT_TRUE(module.Loaded());
    const EngineRender expected = RenderWithEngine(MonoDocument());
    ASSERT_TRUE(expected.ended);

    // One graph manager for every life: Wine's leaves a handle behind each time one is
    // released.
    ComPtr<IGraphBuilder> manager;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(manager.GetAddressOf())),
              S_OK);

    ProcessUsage warm;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        if (cycle == kWarmUpCycles) {
            warm = MeasureUsage();
        }
        PlayOneLife(module, manager.Get(), expected);
        if (HasFatalFailure()) {
            FAIL() << "in cycle " << cycle;
        }
    }
    const ProcessUsage end = MeasureUsage();
    RecordProperty("PrivateBytesAfterWarmUp", std::to_string(warm.privateBytes));
    RecordProperty("PrivateBytesAtEnd", std::to_string(end.privateBytes));
    RecordProperty("WorkingSetAfterWarmUp", std::to_string(warm.workingSet));
    RecordProperty("WorkingSetAtEnd", std::to_string(end.workingSet));
    RecordProperty("HandlesAfterWarmUp", std::to_string(warm.handles));
    RecordProperty("HandlesAtEnd", std::to_string(end.handles));

    EXPECT_LE(end.privateBytes, warm.privateBytes + kMemorySlackBytes)
        << "private bytes after the warm-up " << warm.privateBytes;
    EXPECT_LE(end.workingSet, warm.workingSet + kMemorySlackBytes)
        << "working set after the warm-up " << warm.workingSet;
    EXPECT_LE(end.handles, warm.handles + kHandleSlack)
        << "handles after the warm-up " << warm.handles;
    manager.Reset();
    EXPECT_EQ(module.CanUnloadNow(), S_OK);
}

}  // namespace
