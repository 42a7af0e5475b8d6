// A thousand lives of the media source, one after another, as a host lives them: made by the
// source resolver from the URL, started, asked for a few samples, shut down and released. The
// process's memory and handles stay where they stood after a warm-up, and the module may unload
// at the end.
//
// Wine 8's work queue keeps about 150 bytes of every work item it runs, and every creation
// completes through one (the scheme handler's MFInvokeCallback): the memory that as many work
// items of the test's own keep is allowed for, measured in the same process.
#include <gtest/gtest.h>

#include "FilterModule.h"
#include "MediaFoundationHost.h"
#include "ProcessUsage.h"

namespace {

constexpr int kWarmUpCycles = 50;
constexpr int kCycles = 1000;
constexpr int kSamplesPerLife = 3;

// A work item that does nothing but tell that it ran.
class SignalingCallback : public IMFAsyncCallback {
  public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMFAsyncCallback)) {
            *object = static_cast<IMFAsyncCallback*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the test's stack, longer than every work item.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetParameters(DWORD*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(IMFAsyncResult*) override {
        SetEvent(ran);
        return S_OK;
    }
    HANDLE ran = CreateEventW(nullptr, FALSE, FALSE, nullptr);
};

// What the process's private bytes grow by over `count` work items run one after another.
SIZE_T WorkItemsGrowth(int count) {
    SignalingCallback callback;
    const ProcessUsage before = MeasureUsage();
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(MFPutWorkItem(MFASYNC_CALLBACK_QUEUE_STANDARD, &callback, nullptr), S_OK);
        EXPECT_EQ(WaitForSingleObject(callback.ran, 10000), WAIT_OBJECT_0);
    }
    const ProcessUsage after = MeasureUsage();
    CloseHandle(callback.ran);
    return after.privateBytes > before.privateBytes ? after.privateBytes - before.privateBytes : 0;
}

void LiveOnce(IMFSourceResolver* resolver, const std::wstring& url) {
    MF_OBJECT_TYPE type = MF_OBJECT_INVALID;
    ComPtr<IUnknown> object;
    ASSERT_EQ(resolver->CreateObjectFromURL(url.c_str(), MF_RESOLUTION_MEDIASOURCE, nullptr, &type,
                                            &object),
              S_OK);
    ComPtr<IMFMediaSource> source;
    ASSERT_EQ(object.As(&source), S_OK);
    ComPtr<IMFPresentationDescriptor> descriptor;
    ASSERT_EQ(source->CreatePresentationDescriptor(&descriptor), S_OK);
    PROPVARIANT start;
    PropVariantInit(&start);
    ASSERT_EQ(source->Start(descriptor.Get(), &GUID_NULL, &start), S_OK);
    ComPtr<IMFMediaStream> stream;
    int samples = 0;
    for (;;) {
        ComPtr<IMFMediaEvent> event;
        if (stream != nullptr && samples < kSamplesPerLife) {
            ASSERT_EQ(stream->RequestSample(nullptr), S_OK);
        }
        IMFMediaEventGenerator* from =
            stream != nullptr ? static_cast<IMFMediaEventGenerator*>(stream.Get()) : source.Get();
        if (from->GetEvent(MF_EVENT_FLAG_NO_WAIT, &event) != S_OK) {
            break;
        }
        MediaEventType eventType = MEUnknown;
        event->GetType(&eventType);
        PROPVARIANT value;
        PropVariantInit(&value);
        event->GetValue(&value);
        if (eventType == MENewStream) {
            value.punkVal->QueryInterface(IID_PPV_ARGS(&stream));
        }
        samples += eventType == MEMediaSample;
        PropVariantClear(&value);
        if (samples == kSamplesPerLife) {
            break;
        }
    }
    EXPECT_EQ(samples, kSamplesPerLife);
    ASSERT_EQ(source->Shutdown(), S_OK);
}

TEST(LifecycleSoak, ThousandLivesLeaveMemoryAndHandlesFlatAndTheModuleUnloadable) {
    MediaFoundationRun run;
    ASSERT_HRESULT_SUCCEEDED(run.Started());
    ComPtr<IMFSourceResolver> resolver;
    ASSERT_EQ(MFCreateSourceResolver(&resolver), S_OK);
    const std::wstring url = PlaylistUrl(SourcePath(L"tests/fixtures/real/mono.xml"));

    ProcessUsage warm;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        if (cycle == kWarmUpCycles) {
            warm = MeasureUsage();
        }
        LiveOnce(resolver.Get(), url);
        if (HasFatalFailure()) {
            FAIL() << "in cycle " << cycle;
        }
    }
    const ProcessUsage end = MeasureUsage();
    const SIZE_T workItems = WorkItemsGrowth(kCycles - kWarmUpCycles);
    RecordProperty("WorkItemsGrowth", std::to_string(workItems));
    RecordProperty("PrivateBytesAfterWarmUp", std::to_string(warm.privateBytes));
    RecordProperty("PrivateBytesAtEnd", std::to_string(end.privateBytes));
    RecordProperty("HandlesAfterWarmUp", std::to_string(warm.handles));
    RecordProperty("HandlesAtEnd", std::to_string(end.handles));
    EXPECT_LE(end.privateBytes, warm.privateBytes + workItems + kMemorySlackBytes)
        << "private bytes after the warm-up " << warm.privateBytes << ", kept by the work items "
        << workItems;
    EXPECT_LE(end.workingSet, warm.workingSet + workItems + kMemorySlackBytes)
        << "working set after the warm-up " << warm.workingSet << ", kept by the work items "
        << workItems;
    EXPECT_LE(end.handles, warm.handles + kHandleSlack)
        << "handles after the warm-up " << warm.handles;
    resolver.Reset();
    const FilterModule module(ModulePath());  // the module COM loaded
    EXPECT_EQ(module.CanUnloadNow(), S_OK);
}

}  // namespace
