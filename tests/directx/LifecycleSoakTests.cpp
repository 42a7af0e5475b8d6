// A thousand lives of the filter in Wine's filter graph, one after another: made by the module's
// class factory, loaded, connected, played to the end and released. The process's memory and
// handles stay where they stood after a warm-up, and the module may unload at the end.
#include <gtest/gtest.h>

#include <vector>

#include "EngineRender.h"
#include "FixtureSignals.h"
#include "PlaybackGraph.h"
#include "RealFixtures.h"

// After the Windows headers, which it needs.
#include <psapi.h>

namespace {

constexpr int kWarmUpCycles = 50;
constexpr int kCycles = 1000;
// Heaps grow in steps of pages: a leak of 300 bytes or one handle per cycle exceeds these.
constexpr SIZE_T kMemorySlackBytes = 256 * 1024;
constexpr DWORD kHandleSlack = 4;

struct ProcessUsage {
    SIZE_T privateBytes = 0;
    SIZE_T workingSet = 0;
    DWORD handles = 0;
};

// The process's handles as the system's handle list holds them.
DWORD HandlesInSystemList() {
    struct Entry {
        PVOID object;
        ULONG_PTR process;
        ULONG_PTR handle;
        ULONG access;
        USHORT creatorBackTrace;
        USHORT objectType;
        ULONG attributes;
        ULONG reserved;
    };
    struct List {
        ULONG_PTR count;
        ULONG_PTR reserved;
        Entry entries[1];
    };
    constexpr ULONG kExtendedHandleInformation = 64;
    constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
    using QueryFunction = LONG(NTAPI*)(ULONG, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<QueryFunction>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr) {
        return 0;
    }
    std::vector<ULONG_PTR> buffer(1 << 16);
    for (;;) {
        ULONG length = 0;
        const ULONG size = static_cast<ULONG>(buffer.size() * sizeof(ULONG_PTR));
        const LONG status = query(kExtendedHandleInformation, buffer.data(), size, &length);
        if (status == kInfoLengthMismatch) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status != 0) {
            return 0;
        }
        break;
    }
    const auto* list = reinterpret_cast<const List*>(buffer.data());
    DWORD handles = 0;
    for (ULONG_PTR i = 0; i < list->count; ++i) {
        if (list->entries[i].process == GetCurrentProcessId()) {
            ++handles;
        }
    }
    return handles;
}

ProcessUsage MeasureUsage() {
    ProcessUsage usage;
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    EXPECT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)));
    usage.privateBytes = counters.PagefileUsage;
    usage.workingSet = counters.WorkingSetSize;
    EXPECT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &usage.handles));
    // Wine's GetProcessHandleCount reports none; a process always has some.
    if (usage.handles == 0) {
        usage.handles = HandlesInSystemList();
    }
    EXPECT_NE(usage.handles, 0u);
    return usage;
}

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
