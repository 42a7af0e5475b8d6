/*
 * Takes a snapshot of the process's memory and open handles. MeasureUsage asks the documented
 * calls first and falls back to counting entries in the system-wide handle list when the handle
 * count comes back as zero. Failures surface as non-fatal test expectations, so a result is
 * returned in either case.
 */
#include "ProcessUsage.h"

#include <gtest/gtest.h>

#include <vector>

// After the Windows headers, which it needs.
#include <psapi.h>

namespace {

// The process's handles as the system's handle list holds them.
DWORD HandlesInSystemList() {
    // Must match the system's layout field for field, since the buffer is read through it; an
    // entry takes 40 bytes in a 64-bit build.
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
        // Stands for count entries that run on past the declared one.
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
    // Elements of pointer size keep the buffer aligned for List.
    std::vector<ULONG_PTR> buffer(1 << 16);
    for (;;) {
        ULONG length = 0;
        const ULONG size = static_cast<ULONG>(buffer.size() * sizeof(ULONG_PTR));
        const LONG status = query(kExtendedHandleInformation, buffer.data(), size, &length);
        if (status == kInfoLengthMismatch) {
            // The list covers all processes and can grow between calls, so the size is doubled
            // until the query fits.
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status != 0) {
            // Zero makes the caller's check for a non-zero count fail.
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

}  // namespace

ProcessUsage MeasureUsage() {
    ProcessUsage usage;
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    EXPECT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)));
    // PagefileUsage is the process's commit charge, which counts private memory even when it is
    // paged out.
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
