// The control interface and Load on one host thread while another connects and disconnects
// the output pin and asks for the current file: every answer fits the state the filter was in,
// and nothing crashes.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "ComposedPlaylist.h"
#include "FilterModule.h"
#include "ReferenceTime.h"
#include "TestInputPin.h"

namespace {

constexpr REFERENCE_TIME kSecond = kUnitsPerSecond;
constexpr int kRounds = 8;
constexpr int kCalls = 1000;
// The first 40 calls of a round, 0 to 39, meet a filter without a document; the rest run after
// Load.
constexpr int kLoadAt = 40;

// Connects and disconnects until told to stop. While connected, the piece must not change.
std::string ConnectAndDisconnect(IBaseFilter* filter, IFileSourceFilter* source,
                                 const std::wstring& path, const std::atomic<bool>& done) {
    // COM is set up per thread, so this one needs an apartment besides the test's own.
    ComApartment apartment;
    TestInputPin peer;
    std::string failure;
    // done is read only between passes, so a pass under way still reaches its Disconnect before
    // the thread ends.
    while (!done && failure.empty()) {
        LPOLESTR name = nullptr;
        // The path is compared only when the call succeeds, since this thread may ask before the
        // other has called Load.
        if (SUCCEEDED(source->GetCurFile(&name, nullptr))) {
            if (path != name) {
                failure = "GetCurFile gives another path";
            }
            CoTaskMemFree(name);
        }
        ComPtr<IPin> pin = FilterOutputPin(filter);
        if (pin == nullptr) {
            continue;
        }
        if (pin->Connect(&peer, nullptr) != S_OK) {
            failure = "the pin does not connect";
            break;
        }
        ComPtr<IMediaSeeking> seeking;
        pin.As(&seeking);
        LONGLONG before = 0;
        LONGLONG after = 0;
        // Two readings 1 ms apart give the setter thread time to slip a change in between; the
        // connected pin must show the same duration in both.
        seeking->GetDuration(&before);
        Sleep(1);
        seeking->GetDuration(&after);
        if (before != after) {
            failure = "the duration changed while the pin was connected";
        }
        if (pin->Disconnect() != S_OK) {
            failure = "the pin does not disconnect";
        }
    }
    return failure;
}

// Each round takes a fresh filter, so the change from no document to a loaded one is raced 8
// times.
TEST(SetterStress, SettersAndLoadOnOneThreadWhileAnotherConnectsAndDisconnects) {
    ComApartment apartment;
    FilterModule module;
    ASSERT_TRUE(module.Loaded());
    ComposedPlaylist playlist;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        ComPtr<IBaseFilter> filter = module.Create<IBaseFilter>();
        ComPtr<ILuSeamless> control;
        ComPtr<IFileSourceFilter> source;
        ASSERT_HRESULT_SUCCEEDED(filter.As(&control));
        ASSERT_HRESULT_SUCCEEDED(filter.As(&source));
        std::atomic<bool> done{false};
        std::string connectorFailure;
        // The lambda borrows the round's locals, so they must outlive the thread. The checks up to
        // join are EXPECTs, because an early return would destroy a joinable std::thread and end
        // the process.
        std::thread connector([&] {
            connectorFailure =
                ConnectAndDisconnect(filter.Get(), source.Get(), playlist.Path(), done);
        });
        for (int call = 0; call < kCalls; ++call) {
            if (call == kLoadAt) {
                EXPECT_EQ(source->Load(playlist.Path().c_str(), nullptr), S_OK);
            }
            // The duration alternates between 20 and 30 s, so each call asks for a change; the
            // fade cycles through 0 to 4 s.
            const HRESULT duration =
                control->SetRequestedDuration((call % 2 == 0 ? 20 : 30) * kSecond);
            const HRESULT fade = control->SetFadingDuration((call % 5) * kSecond);
            // Either answer fits, as the pin may be connected or not at that instant.
            EXPECT_TRUE(duration == S_OK || duration == E_FAIL) << std::hex << duration;
            EXPECT_TRUE(fade == S_OK || fade == E_FAIL) << std::hex << fade;
            // This answer depends only on whether Load has run, and Load runs on this same thread,
            // so it is exact even during the race.
            LONG count = 0;
            EXPECT_EQ(control->GetMetaInfo("DefaultDuration", nullptr, 0, &count),
                      call < kLoadAt ? E_FAIL : S_OK);
        }
        // connectorFailure is a plain string written by the other thread; only after join may it
        // be read.
        done = true;
        connector.join();
        EXPECT_EQ(connectorFailure, "");

        // Left unconnected, the filter takes a new duration and reports it.
        ComPtr<IMediaSeeking> seeking;
        ASSERT_HRESULT_SUCCEEDED(FilterOutputPin(filter.Get()).As(&seeking));
        // 42 s is neither of the durations used in the loop, so a leftover value cannot pass for
        // it.
        EXPECT_EQ(control->SetRequestedDuration(42 * kSecond), S_OK);
        LONGLONG reported = 0;
        EXPECT_EQ(seeking->GetDuration(&reported), S_OK);
        EXPECT_EQ(reported, 42 * kSecond);
    }
}

}  // namespace
