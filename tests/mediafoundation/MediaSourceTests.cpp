// The media source as the source resolver makes it from a URL, driven as Media Foundation's player
// drives it: its state changes with their events in order, sample requests in every state, the end
// of the stream in answer to the request after the last sample, and shutdown.
#include <gtest/gtest.h>

#include "MediaFoundationHost.h"

namespace {

// The length of the piece the fixture opens; the end tests place their starts against it.
constexpr REFERENCE_TIME kSixty = 60 * kUnitsPerSecond;

// An event taken apart, so that a test can compare it after the original is released. A time of -1
// or a null object means that the event's value was of another type.
struct Event {
    MediaEventType type = MEUnknown;
    HRESULT status = E_FAIL;
    LONGLONG time = -1;       // a VT_I8 value
    ComPtr<IUnknown> object;  // a VT_UNKNOWN value
};

// The events queued so far, oldest first; queued before the call that caused them returned.
std::vector<Event> QueuedEvents(IMFMediaEventGenerator* generator) {
    std::vector<Event> events;
    for (;;) {
        ComPtr<IMFMediaEvent> event;
        // Taking an event removes it, so each call gives only what was queued since the one
        // before. Without waiting, an empty queue ends the loop at once, as does any other
        // failure.
        if (generator->GetEvent(MF_EVENT_FLAG_NO_WAIT, &event) != S_OK) {
            return events;
        }
        Event e;
        event->GetType(&e.type);
        event->GetStatus(&e.status);
        PROPVARIANT value;
        PropVariantInit(&value);
        event->GetValue(&value);
        if (value.vt == VT_I8) {
            e.time = value.hVal.QuadPart;
        } else if (value.vt == VT_UNKNOWN) {
            // The ComPtr takes a reference of its own, which keeps the object alive when
            // PropVariantClear releases the value's.
            e.object = value.punkVal;
        }
        PropVariantClear(&value);
        events.push_back(e);
    }
}

// Reduces events to their types, so that one comparison catches a missing, an extra and a
// misplaced event.
std::vector<MediaEventType> Types(const std::vector<Event>& events) {
    std::vector<MediaEventType> types;
    for (const Event& e : events) {
        types.push_back(e.type);
    }
    return types;
}

// A start position in 100 ns units, the form that Start takes with GUID_NULL as the time format.
PROPVARIANT At(REFERENCE_TIME t) {
    PROPVARIANT position;
    PropVariantInit(&position);
    position.vt = VT_I8;
    position.hVal.QuadPart = t;
    return position;
}

// An empty position (VT_EMPTY) tells Start to go on from where the source is: the place of the
// pause, or the beginning after a stop.
PROPVARIANT Here() {
    PROPVARIANT position;
    PropVariantInit(&position);
    return position;
}

// Gives each test a source of its own on the demo playlist, 60 s long with a 5 s fade. The source
// and its stream have separate event queues. The stream pointer stays null until the first
// StartAt, because the stream is handed out only in the MENewStream event, so NextSample must come
// after a start.
class MediaSource : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_HRESULT_SUCCEEDED(run.Started());
        ComPtr<IMFSourceResolver> resolver;
        ASSERT_EQ(MFCreateSourceResolver(&resolver), S_OK);
        MF_OBJECT_TYPE type = MF_OBJECT_INVALID;
        ComPtr<IUnknown> object;
        const std::wstring url =
            PlaylistUrl(SourcePath(L"examples/demo/demo.xml"), kSixty, 5 * kUnitsPerSecond);
        ASSERT_EQ(resolver->CreateObjectFromURL(url.c_str(), MF_RESOLUTION_MEDIASOURCE, nullptr,
                                                &type, &object),
                  S_OK);
        EXPECT_EQ(type, MF_OBJECT_MEDIASOURCE);
        ASSERT_EQ(object.As(&source), S_OK);
        ASSERT_EQ(source->CreatePresentationDescriptor(&descriptor), S_OK);
    }
    void TearDown() override {
        // The source is null when SetUp stopped early or a test let go of it. A test that has shut
        // it down itself makes this a second Shutdown, whose answer is ignored.
        if (source != nullptr) {
            source->Shutdown();
        }
    }

    // Starts at position; gives the source's events and takes the stream from MENewStream.
    std::vector<Event> StartAt(const PROPVARIANT& position) {
        EXPECT_EQ(source->Start(descriptor.Get(), &GUID_NULL, &position), S_OK);
        std::vector<Event> events = QueuedEvents(source.Get());
        // Only the first start brings MENewStream; later ones bring MEUpdatedStream and leave the
        // stream pointer as it is.
        if (!events.empty() && events.front().type == MENewStream) {
            events.front().object.As(&stream);
        }
        return events;
    }

    // One sample asked for and taken from the stream's events, which must hold it alone.
    ComPtr<IMFSample> NextSample() {
        // The stream's queue must be empty beforehand: a leftover MEStreamStarted would make two
        // events and fail the check. The failure does not stop the test, so callers assert on the
        // pointer before they use it.
        EXPECT_EQ(stream->RequestSample(nullptr), S_OK);
        const std::vector<Event> events = QueuedEvents(stream.Get());
        ComPtr<IMFSample> sample;
        if (events.size() == 1 && events[0].type == MEMediaSample) {
            events[0].object.As(&sample);
        }
        EXPECT_NE(sample, nullptr);
        return sample;
    }

    static LONGLONG Time(IMFSample* sample) {
        LONGLONG time = -1;
        EXPECT_EQ(sample->GetSampleTime(&time), S_OK);
        return time;
    }
    // The time just after the sample, where the next one has to begin if there is no gap.
    static LONGLONG End(IMFSample* sample) {
        LONGLONG duration = -1;
        EXPECT_EQ(sample->GetSampleDuration(&duration), S_OK);
        return Time(sample) + duration;
    }
    // Copies the bytes out, since the pointer from Lock is valid only until Unlock. A sample that
    // cannot be read gives an empty vector.
    static std::vector<std::uint8_t> Bytes(IMFSample* sample) {
        ComPtr<IMFMediaBuffer> buffer;
        BYTE* data = nullptr;
        DWORD length = 0;
        if (FAILED(sample->ConvertToContiguousBuffer(&buffer)) ||
            FAILED(buffer->Lock(&data, nullptr, &length))) {
            return {};
        }
        std::vector<std::uint8_t> bytes(data, data + length);
        buffer->Unlock();
        return bytes;
    }

    // Declared first and so destroyed last: the pointers below are released before MFShutdown and
    // CoUninitialize run.
    MediaFoundationRun run;
    ComPtr<IMFMediaSource> source;
    ComPtr<IMFPresentationDescriptor> descriptor;
    ComPtr<IMFMediaStream> stream;
};

TEST_F(MediaSource, DescribesOneSeekableAudioStreamOfThePiecesLength) {
    DWORD characteristics = 0;
    EXPECT_EQ(source->GetCharacteristics(&characteristics), S_OK);
    EXPECT_EQ(characteristics,
              static_cast<DWORD>(MFMEDIASOURCE_CAN_SEEK | MFMEDIASOURCE_CAN_PAUSE));
    UINT64 duration = 0;
    EXPECT_EQ(descriptor->GetUINT64(MF_PD_DURATION, &duration), S_OK);
    EXPECT_EQ(duration, static_cast<UINT64>(kSixty));

    DWORD count = 0;
    ASSERT_EQ(descriptor->GetStreamDescriptorCount(&count), S_OK);
    ASSERT_EQ(count, 1u);
    BOOL selected = FALSE;
    ComPtr<IMFStreamDescriptor> streamDescriptor;
    ASSERT_EQ(descriptor->GetStreamDescriptorByIndex(0, &selected, &streamDescriptor), S_OK);
    EXPECT_TRUE(selected);
    ComPtr<IMFMediaTypeHandler> handler;
    ASSERT_EQ(streamDescriptor->GetMediaTypeHandler(&handler), S_OK);
    // The order counts: the loop compares the type at each index with the row of the same index,
    // so 16-bit PCM has to come before float.
    const struct {
        GUID subtype;
        UINT32 bits;
    } offered[] = {{MFAudioFormat_PCM, 16}, {MFAudioFormat_Float, 32}};
    DWORD types = 0;
    ASSERT_EQ(handler->GetMediaTypeCount(&types), S_OK);
    ASSERT_EQ(types, 2u);
    for (DWORD i = 0; i < types; ++i) {
        ComPtr<IMFMediaType> type;
        ASSERT_EQ(handler->GetMediaTypeByIndex(i, &type), S_OK);
        GUID subtype = GUID_NULL;
        UINT32 value = 0;
        EXPECT_EQ(type->GetGUID(MF_MT_SUBTYPE, &subtype), S_OK);
        EXPECT_TRUE(IsEqualGUID(subtype, offered[i].subtype)) << i;
        EXPECT_EQ(type->GetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, &value), S_OK);
        EXPECT_EQ(value, offered[i].bits);
        EXPECT_EQ(type->GetUINT32(MF_MT_AUDIO_NUM_CHANNELS, &value), S_OK);
        EXPECT_EQ(value, 2u);
        EXPECT_EQ(type->GetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, &value), S_OK);
        EXPECT_EQ(value, 44100u);
        EXPECT_EQ(type->GetUINT32(MF_MT_AUDIO_BLOCK_ALIGNMENT, &value), S_OK);
        // Bytes per stereo frame: 2 * 16 / 8 = 4 for PCM, 2 * 32 / 8 = 8 for float.
        EXPECT_EQ(value, 2 * offered[i].bits / 8);
    }
}

// One source goes through all its states in a single run, because the answers depend on what came
// before: the same empty position means 0 at first, the end of the first sample after the pause,
// and 0 again after the stop. Source and stream queues are emptied after each step, so that the
// next comparison sees that step's events alone.
TEST_F(MediaSource, StartsPausesSeeksStopsAndStartsAgainWithTheirEvents) {
    // The first start announces the stream.
    std::vector<Event> events = StartAt(Here());
    ASSERT_EQ(Types(events), (std::vector<MediaEventType>{MENewStream, MESourceStarted}));
    EXPECT_EQ(events[1].time, 0);
    ASSERT_NE(stream, nullptr);
    events = QueuedEvents(stream.Get());
    ASSERT_EQ(Types(events), std::vector<MediaEventType>{MEStreamStarted});
    EXPECT_EQ(events[0].time, 0);
    ComPtr<IMFSample> first = NextSample();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Time(first.Get()), 0);

    // A request while paused is answered once the source runs again, where it paused.
    ASSERT_EQ(source->Pause(), S_OK);
    EXPECT_EQ(Types(QueuedEvents(source.Get())), std::vector<MediaEventType>{MESourcePaused});
    EXPECT_EQ(Types(QueuedEvents(stream.Get())), std::vector<MediaEventType>{MEStreamPaused});
    ASSERT_EQ(stream->RequestSample(nullptr), S_OK);
    // The request is accepted but leaves no event yet; the sample turns up in the queue after the
    // next start.
    EXPECT_TRUE(QueuedEvents(stream.Get()).empty());
    events = StartAt(Here());
    ASSERT_EQ(Types(events), (std::vector<MediaEventType>{MEUpdatedStream, MESourceStarted}));
    // The source resumes at the end of the last sample delivered, not at a time that a clock ran
    // on to during the pause.
    EXPECT_EQ(events[1].time, End(first.Get()));
    events = QueuedEvents(stream.Get());
    // The sample answers the request made during the pause, and MEStreamStarted has to come before
    // it.
    ASSERT_EQ(Types(events), (std::vector<MediaEventType>{MEStreamStarted, MEMediaSample}));
    ComPtr<IMFSample> second;
    ASSERT_EQ(events[1].object.As(&second), S_OK);
    EXPECT_EQ(Time(second.Get()), End(first.Get()));

    // A new position while running is a seek; the sample after it is where the piece has it.
    const REFERENCE_TIME seam = 12 * kUnitsPerSecond;
    // A start with a position of its own while running is reported as a seek on both queues, with
    // MESourceSeeked and MEStreamSeeked in place of the started events.
    events = StartAt(At(seam));
    ASSERT_EQ(Types(events), (std::vector<MediaEventType>{MEUpdatedStream, MESourceSeeked}));
    EXPECT_EQ(events[1].time, seam);
    EXPECT_EQ(Types(QueuedEvents(stream.Get())), std::vector<MediaEventType>{MEStreamSeeked});
    ComPtr<IMFSample> sought = NextSample();
    ASSERT_NE(sought, nullptr);
    // Samples begin on whole frames, so the expected time is the position turned into frames and
    // back. Here 12 s is exactly 529,200 frames at 44,100 Hz.
    EXPECT_EQ(Time(sought.Get()), FramesToTime(FramesBefore(seam, 44100), 44100));
    UINT32 discontinuity = FALSE;
    EXPECT_EQ(sought->GetUINT32(MFSampleExtension_Discontinuity, &discontinuity), S_OK);
    // The mark tells the renderer that this sample does not follow the one before it.
    EXPECT_TRUE(discontinuity);

    // Stopped, it takes no requests and cannot pause; started again, it plays from the start.
    ASSERT_EQ(source->Stop(), S_OK);
    EXPECT_EQ(Types(QueuedEvents(source.Get())), std::vector<MediaEventType>{MESourceStopped});
    EXPECT_EQ(Types(QueuedEvents(stream.Get())), std::vector<MediaEventType>{MEStreamStopped});
    // Unlike a request while paused, one after a stop is refused, not kept for later.
    EXPECT_EQ(stream->RequestSample(nullptr), MF_E_MEDIA_SOURCE_WRONGSTATE);
    EXPECT_EQ(source->Pause(), MF_E_INVALID_STATE_TRANSITION);
    events = StartAt(Here());
    ASSERT_EQ(Types(events), (std::vector<MediaEventType>{MEUpdatedStream, MESourceStarted}));
    EXPECT_EQ(events[1].time, 0);
    // Takes MEStreamStarted out of the queue, which NextSample needs to find empty.
    QueuedEvents(stream.Get());
    ComPtr<IMFSample> again = NextSample();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Time(again.Get()), 0);
    // Equal bytes show that the stop took the sound back to the beginning, and not just the time
    // stamps.
    EXPECT_EQ(Bytes(again.Get()), Bytes(first.Get()));
}

// Each case starts near, at or past the end and counts the samples left. The end is announced only
// when a request finds nothing more to deliver, not along with the last sample, and each later
// case shows that a source which has ended can be started again.
TEST_F(MediaSource, EndsTheStreamInAnswerToTheRequestAfterTheLastSample) {
    const struct {
        const char* name;
        REFERENCE_TIME start;
        int samples;  // before the end
    } cases[] = {
        {"last block", kSixty - 200000, 1},
        {"at the end", kSixty, 0},
        {"beyond the end", 2 * kSixty, 0},
    };
    // Uses up the first start, so that every case begins on a source that is already running or
    // has ended.
    StartAt(At(0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartAt(At(c.start));
        QueuedEvents(stream.Get());
        for (int i = 0; i < c.samples; ++i) {
            ComPtr<IMFSample> sample = NextSample();
            ASSERT_NE(sample, nullptr);
            EXPECT_EQ(End(sample.Get()), kSixty);
        }
        ASSERT_EQ(stream->RequestSample(nullptr), S_OK);
        EXPECT_EQ(Types(QueuedEvents(stream.Get())), std::vector<MediaEventType>{MEEndOfStream});
        // The source's queue holds this event alone because StartAt has already taken those of the
        // start.
        EXPECT_EQ(Types(QueuedEvents(source.Get())),
                  std::vector<MediaEventType>{MEEndOfPresentation});
        // The end is told once; a further request is refused and queues no second MEEndOfStream.
        EXPECT_EQ(stream->RequestSample(nullptr), MF_E_END_OF_STREAM);
    }
    // Only a negative position is an invalid argument.
    const PROPVARIANT before = At(-1);
    EXPECT_EQ(source->Start(descriptor.Get(), &GUID_NULL, &before), E_INVALIDARG);
}

// A host tells by the token which of its requests a sample answers, so the very object passed in
// has to come back as an attribute of the sample.
TEST_F(MediaSource, ReturnsEachRequestsTokenOnItsSample) {
    StartAt(Here());
    QueuedEvents(stream.Get());
    ComPtr<IMFAttributes> token;
    ASSERT_EQ(MFCreateAttributes(&token, 0), S_OK);
    ASSERT_EQ(stream->RequestSample(token.Get()), S_OK);
    const std::vector<Event> events = QueuedEvents(stream.Get());
    ASSERT_EQ(Types(events), std::vector<MediaEventType>{MEMediaSample});
    ComPtr<IMFSample> sample;
    ASSERT_EQ(events[0].object.As(&sample), S_OK);
    ComPtr<IUnknown> returned;
    ASSERT_EQ(sample->GetUnknown(MFSampleExtension_Token, IID_PPV_ARGS(&returned)), S_OK);
    ComPtr<IUnknown> expected;
    // COM promises one fixed pointer per object only for IUnknown, so both sides are asked for
    // that interface before the pointers are compared.
    token.As(&expected);
    EXPECT_EQ(returned.Get(), expected.Get());
}

// Shuts down a running source and expects the one error from source and stream alike, a second
// Shutdown included. The stream is then called with the source released.
TEST_F(MediaSource, RefusesEveryCallOnceShutDown) {
    StartAt(Here());
    ComPtr<IMFMediaStream> held = stream;
    ASSERT_EQ(source->Shutdown(), S_OK);
    const PROPVARIANT position = Here();
    DWORD characteristics = 0;
    ComPtr<IMFPresentationDescriptor> another;
    ComPtr<IMFMediaEvent> event;
    ComPtr<IMFMediaSource> owner;
    EXPECT_EQ(source->Start(descriptor.Get(), &GUID_NULL, &position), MF_E_SHUTDOWN);
    EXPECT_EQ(source->Pause(), MF_E_SHUTDOWN);
    EXPECT_EQ(source->Stop(), MF_E_SHUTDOWN);
    EXPECT_EQ(source->Shutdown(), MF_E_SHUTDOWN);
    EXPECT_EQ(source->GetCharacteristics(&characteristics), MF_E_SHUTDOWN);
    EXPECT_EQ(source->CreatePresentationDescriptor(&another), MF_E_SHUTDOWN);
    EXPECT_EQ(source->GetEvent(MF_EVENT_FLAG_NO_WAIT, &event), MF_E_SHUTDOWN);
    // The stream outlives the source that a host lets go of first.
    source.Reset();
    descriptor.Reset();
    // The test holds no reference to the source any more, so the stream has to answer from what it
    // keeps itself. TearDown finds the pointer null and skips its Shutdown.
    EXPECT_EQ(held->RequestSample(nullptr), MF_E_SHUTDOWN);
    EXPECT_EQ(held->GetMediaSource(&owner), MF_E_SHUTDOWN);
    EXPECT_EQ(held->GetEvent(MF_EVENT_FLAG_NO_WAIT, &event), MF_E_SHUTDOWN);
}

}  // namespace
