// The output pin driven directly, without a graph: its media type, buffer negotiation, the
// samples FillBuffer makes from the engine's blocks, and its seeking overrides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>

#include "ComposedPlaylist.h"
#include "EngineRender.h"
#include "FilterModule.h"
#include "LuSeamlessStream.h"
#include "ReferenceTime.h"
#include "TestInputPin.h"

#include <mmreg.h>

namespace {

// Checks the pin mostly by calling its methods on the test's own thread, where the order of calls
// is exact, and compares the samples with a separate engine render of the same document or with
// fixed numbers. The OutputPin fixture owns the host filter and the current pin; MakePin replaces
// that pin, so a test can start again from a clean position. Connection tests go through IPin with
// a TestInputPin as the peer, and allocators or samples that misbehave are defined beside the
// tests that need them. The tests near the end let the filter stream on its own thread and wait
// for the peer to report progress.
constexpr REFERENCE_TIME kSecond = kUnitsPerSecond;

// A filter to stand the pin in.
class HostFilter : public CSource {
  public:
    HostFilter() : CSource(nullptr, GUID_NULL) {}
};

// Re-declares the overrides as public so that tests can call them one at a time. It adds no
// behaviour, so what runs is the pin's own code.
class PinProbe : public CLuSeamlessStream {
  public:
    using CLuSeamlessStream::CheckMediaType;
    using CLuSeamlessStream::CLuSeamlessStream;
    using CLuSeamlessStream::DecideBufferSize;
    using CLuSeamlessStream::FillBuffer;
    using CLuSeamlessStream::GetMediaType;
    using CLuSeamlessStream::OnThreadStartPlay;
};

// Samples of the system memory allocator with buffers of a chosen size.
class SampleSource {
  public:
    // Prepares a pool ready for Next(). The properties are set before Commit, since the system
    // allocator refuses to change them once committed, and GetBuffer fails until Commit has been
    // called.
    explicit SampleSource(long bufferBytes) {
        EXPECT_HRESULT_SUCCEEDED(CoCreateInstance(
            CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
            reinterpret_cast<void**>(allocator.GetAddressOf())));
        // One buffer of the chosen size, alignment 1 and no prefix. With a single buffer, a sample
        // must be released before the next can be had.
        ALLOCATOR_PROPERTIES wanted = {1, bufferBytes, 1, 0};
        ALLOCATOR_PROPERTIES granted = {};
        EXPECT_HRESULT_SUCCEEDED(allocator->SetProperties(&wanted, &granted));
        EXPECT_HRESULT_SUCCEEDED(allocator->Commit());
    }
    ~SampleSource() { allocator->Decommit(); }
    // GetBuffer is called without a no-wait flag, so it blocks while the former sample is still
    // held. Fill() lets go of its sample on return, which is what allows calls in a row.
    ComPtr<IMediaSample> Next() {
        ComPtr<IMediaSample> sample;
        EXPECT_HRESULT_SUCCEEDED(allocator->GetBuffer(&sample, nullptr, nullptr, 0));
        return sample;
    }

  private:
    ComPtr<IMemAllocator> allocator;
};

// The contents of one sample, copied out so that the sample can go back to its allocator. The
// times begin at -1, which no valid stamp here takes, and Fill() changes nothing unless the pin
// answered S_OK.
struct Delivered {
    REFERENCE_TIME start = -1;
    REFERENCE_TIME stop = -1;
    bool discontinuity = false;
    bool syncPoint = false;
    std::vector<std::int16_t> pcm;
};

class OutputPin : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(module.Loaded());
        // The fixture's own reference on the raw host pointer; TearDown gives it back after the
        // pin has gone.
        host->NonDelegatingAddRef();
    }
    void TearDown() override {
        // The pin was built with a pointer to the host, so it must be destroyed while the host is
        // still alive.
        pin.reset();
        host->NonDelegatingRelease();
    }

    // The pin on the document at path; false when its construction failed.
    bool MakePin(const std::wstring& path, REFERENCE_TIME presetDuration = 0) {
        HRESULT hr = S_OK;
        // The constructor reports failure through hr, so the pin object exists even when this
        // returns false. On a second call the new pin is built before the old one is destroyed,
        // and for that moment both stand on the same host.
        pin = std::make_unique<PinProbe>(path.c_str(), host, &hr, presetDuration, 0);
        return hr == S_OK;
    }

    // A borrowed pointer without a reference: it is valid until the next MakePin or TearDown.
    IMediaSeeking* Seeking() { return static_cast<IMediaSeeking*>(pin.get()); }

    // One FillBuffer on a fresh sample: its result, and the sample as filled.
    HRESULT Fill(SampleSource& samples, Delivered& delivered) {
        ComPtr<IMediaSample> sample = samples.Next();
        HRESULT hr = pin->FillBuffer(sample.Get());
        // S_FALSE means that no block was delivered, so the sample's times and data are not read.
        if (hr == S_OK) {
            // GetTime answers S_OK only when both times are set; a sample with a start but no stop
            // would give another success code and fail here.
            EXPECT_EQ(sample->GetTime(&delivered.start, &delivered.stop), S_OK);
            delivered.discontinuity = sample->IsDiscontinuity() == S_OK;
            delivered.syncPoint = sample->IsSyncPoint() == S_OK;
            BYTE* data = nullptr;
            sample->GetPointer(&data);
            const auto* values = reinterpret_cast<const std::int16_t*>(data);
            // The length is in bytes and a value takes two: 1792 bytes become 896 values, or 448
            // stereo frames.
            delivered.pcm.assign(values, values + sample->GetActualDataLength() / 2);
        }
        return hr;
    }

    // Declared first so that COM is up before the module and the host are made and stays up until
    // they are gone.
    ComApartment apartment;
    FilterModule module;  // the engine finds the decoder beside it
    // A raw pointer because the host is reference counted: it ends through NonDelegatingRelease,
    // not through delete.
    HostFilter* host = new HostFilter();
    std::unique_ptr<PinProbe> pin;
};

TEST_F(OutputPin, MediaTypeAtEachPosition) {
    struct FormatCase {
        int channelConfiguration;
        int sampleRateIndex;
        std::vector<unsigned char> format;
    };
    // The expected blocks are spelled as bytes, so one comparison covers the layout, the field
    // values and the length together.
    const FormatCase cases[] = {
        {2,
         4,
         {0x01, 0x00, 0x02, 0x00, 0x44, 0xAC, 0x00, 0x00, 0x10, 0xB1, 0x02, 0x00, 0x04, 0x00, 0x10,
          0x00, 0x00, 0x00}},
        {1,
         3,
         {0x01, 0x00, 0x01, 0x00, 0x80, 0xBB, 0x00, 0x00, 0x00, 0x77, 0x01, 0x00, 0x02, 0x00, 0x10,
          0x00, 0x00, 0x00}},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.channelConfiguration);
        ComposedPlaylistOptions options;
        options.channelConfiguration = c.channelConfiguration;
        options.sampleRateIndex = c.sampleRateIndex;
        ComposedPlaylist playlist(options);
        ASSERT_TRUE(MakePin(playlist.Path()));

        CMediaType type;
        // The type arrives with a format block of four bytes and a sample size of 77. The pin must
        // replace the old block, length included, rather than append to it or keep it, and must
        // not reset the sample size.
        const BYTE stale[4] = {9, 9, 9, 9};
        ASSERT_TRUE(type.SetFormat(stale, sizeof(stale)));
        type.lSampleSize = 77;
        ASSERT_EQ(pin->GetMediaType(0, &type), S_OK);
        EXPECT_TRUE(IsEqualGUID(type.majortype, MEDIATYPE_Audio));
        EXPECT_TRUE(IsEqualGUID(type.subtype, MEDIASUBTYPE_PCM));
        EXPECT_TRUE(IsEqualGUID(type.formattype, FORMAT_WaveFormatEx));
        EXPECT_FALSE(type.bTemporalCompression);
        EXPECT_EQ(type.lSampleSize, 77);  // left as it was
        ASSERT_EQ(type.cbFormat, c.format.size());
        EXPECT_EQ(std::vector<unsigned char>(type.pbFormat, type.pbFormat + type.cbFormat),
                  c.format);

        // Position 0 is the only one. Past it the answer is a success code meaning no more items,
        // below it an error, and in both cases the caller's type keeps its null major type.
        CMediaType untouched;
        EXPECT_EQ(pin->GetMediaType(1, &untouched), VFW_S_NO_MORE_ITEMS);
        EXPECT_EQ(pin->GetMediaType(-1, &untouched), E_INVALIDARG);
        EXPECT_TRUE(IsEqualGUID(untouched.majortype, GUID_NULL));
        EXPECT_EQ(pin->GetMediaType(0, nullptr), E_POINTER);
    }
}

TEST_F(OutputPin, AcceptsOnlyPcmInTheStreamFormat) {
    ComposedPlaylist playlist;  // stereo, 44.1 kHz
    ASSERT_TRUE(MakePin(playlist.Path()));
    // The derived fields follow from the others: 2 channels of 16 bits make a block of 4 bytes,
    // and 44100 blocks a second make 176400 bytes.
    const WAVEFORMATEX own = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    struct TypeCase {
        const char* name;
        const GUID* major;
        const GUID* sub;
        const GUID* formattype;
        WAVEFORMATEX format;
        // How many bytes of format are handed over, which may be fewer than the structure holds,
        // so that cut-off blocks can be tried.
        ULONG formatBytes;
        HRESULT result;
    };
    // The refused rows change one property and recompute what depends on it, so that the refusal
    // can be traced to that property: mono has 2-byte blocks and 88200 bytes a second. The block
    // align row is the deliberate exception, as 8 bytes contradict 2 channels of 16 bits. The 16
    // bytes of PCMWAVEFORMAT pass, since only cbSize is left off, but 8 bytes do not reach the
    // sample rate's companions.
    const TypeCase cases[] = {
        {"the stream's own", &MEDIATYPE_Audio, &MEDIASUBTYPE_PCM, &FORMAT_WaveFormatEx, own,
         sizeof(WAVEFORMATEX), S_OK},
        {"without cbSize", &MEDIATYPE_Audio, &MEDIASUBTYPE_PCM, &FORMAT_WaveFormatEx, own,
         sizeof(PCMWAVEFORMAT), S_OK},
        {"mono",
         &MEDIATYPE_Audio,
         &MEDIASUBTYPE_PCM,
         &FORMAT_WaveFormatEx,
         {WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0},
         sizeof(WAVEFORMATEX),
         E_INVALIDARG},
        {"48 kHz",
         &MEDIATYPE_Audio,
         &MEDIASUBTYPE_PCM,
         &FORMAT_WaveFormatEx,
         {WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0},
         sizeof(WAVEFORMATEX),
         E_INVALIDARG},
        {"8 bits",
         &MEDIATYPE_Audio,
         &MEDIASUBTYPE_PCM,
         &FORMAT_WaveFormatEx,
         {WAVE_FORMAT_PCM, 2, 44100, 88200, 2, 8, 0},
         sizeof(WAVEFORMATEX),
         E_INVALIDARG},
        {"block align of another size",
         &MEDIATYPE_Audio,
         &MEDIASUBTYPE_PCM,
         &FORMAT_WaveFormatEx,
         {WAVE_FORMAT_PCM, 2, 44100, 176400, 8, 16, 0},
         sizeof(WAVEFORMATEX),
         E_INVALIDARG},
        {"float tag",
         &MEDIATYPE_Audio,
         &MEDIASUBTYPE_PCM,
         &FORMAT_WaveFormatEx,
         {WAVE_FORMAT_IEEE_FLOAT, 2, 44100, 176400, 4, 16, 0},
         sizeof(WAVEFORMATEX),
         E_INVALIDARG},
        {"short format block", &MEDIATYPE_Audio, &MEDIASUBTYPE_PCM, &FORMAT_WaveFormatEx, own, 8,
         E_INVALIDARG},
        {"no format type", &MEDIATYPE_Audio, &MEDIASUBTYPE_PCM, &GUID_NULL, own,
         sizeof(WAVEFORMATEX), E_INVALIDARG},
        {"float subtype", &MEDIATYPE_Audio, &MEDIASUBTYPE_IEEE_FLOAT, &FORMAT_WaveFormatEx, own,
         sizeof(WAVEFORMATEX), E_INVALIDARG},
        {"video", &MEDIATYPE_Video, &MEDIASUBTYPE_PCM, &FORMAT_WaveFormatEx, own,
         sizeof(WAVEFORMATEX), E_INVALIDARG},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMediaType type;
        type.SetType(c.major);
        type.SetSubtype(c.sub);
        type.SetFormatType(c.formattype);
        // Copies just formatBytes bytes, so the type holds a truncated block in the short cases
        // although c.format is complete.
        ASSERT_TRUE(type.SetFormat(reinterpret_cast<const BYTE*>(&c.format), c.formatBytes));
        EXPECT_EQ(pin->CheckMediaType(&type), c.result);
    }
    EXPECT_EQ(pin->CheckMediaType(nullptr), E_POINTER);
}

// The system memory allocator behind an allocator that grants one byte less than asked, or
// refuses.
class StingyAllocator : public IMemAllocator {
  public:
    // With the default answer the allocator grants too little; with a failure code it refuses
    // SetProperties outright. The system allocator is created in both cases, as the other methods
    // forward to it.
    explicit StingyAllocator(HRESULT answer = S_OK) : refusal(answer) {
        CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                         reinterpret_cast<void**>(system.GetAddressOf()));
    }
    STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // Fixed counts, because the object lives on the test's stack: a Release from the pin or a peer
    // must never delete it.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP SetProperties(ALLOCATOR_PROPERTIES* request,
                               ALLOCATOR_PROPERTIES* actual) override {
        if (FAILED(refusal)) {
            return refusal;
        }
        // Works on a copy, so the caller's request stays as it was. Asked for 8192 bytes, the
        // system allocator sets 8191 and reports that in actual, and SetProperties still succeeds;
        // the caller learns of the shortfall only by comparing.
        ALLOCATOR_PROPERTIES less = *request;
        less.cbBuffer -= 1;
        return system->SetProperties(&less, actual);
    }
    STDMETHODIMP GetProperties(ALLOCATOR_PROPERTIES* properties) override {
        return system->GetProperties(properties);
    }
    STDMETHODIMP Commit() override { return system->Commit(); }
    STDMETHODIMP Decommit() override { return system->Decommit(); }
    STDMETHODIMP GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop,
                           DWORD flags) override {
        return system->GetBuffer(sample, start, stop, flags);
    }
    STDMETHODIMP ReleaseBuffer(IMediaSample* sample) override {
        return system->ReleaseBuffer(sample);
    }

  private:
    const HRESULT refusal;
    ComPtr<IMemAllocator> system;
};

TEST_F(OutputPin, AsksForSeveralBuffersOfOneBlockEach) {
    // Both channel counts are run because the buffer size depends on them, while the number of
    // buffers does not.
    for (int channels : {2, 1}) {
        SCOPED_TRACE(channels);
        ComposedPlaylistOptions options;
        options.channelConfiguration = channels;
        ComposedPlaylist playlist(options);
        ASSERT_TRUE(MakePin(playlist.Path()));
        ComPtr<IMemAllocator> allocator;
        ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(
            CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
            reinterpret_cast<void**>(allocator.GetAddressOf())));
        // Slack behind a renderer that holds samples: the next block is made meanwhile.
        ALLOCATOR_PROPERTIES proposed = {2, 100, 8, 16};
        // The proposal of 2 buffers of 100 bytes is below the pin's needs on both counts, so both
        // must be raised.
        EXPECT_EQ(pin->DecideBufferSize(allocator.Get(), &proposed), S_OK);
        ALLOCATOR_PROPERTIES granted = {};
        ASSERT_EQ(allocator->GetProperties(&granted), S_OK);
        EXPECT_EQ(granted.cBuffers, 4);
        // A frame takes 2 bytes for a channel, so this is room for 2048 frames: 8192 bytes in
        // stereo, 4096 in mono.
        EXPECT_EQ(granted.cbBuffer, channels * 4096);
        EXPECT_EQ(granted.cbAlign, 8);  // alignment and prefix as proposed
        EXPECT_EQ(granted.cbPrefix, 16);
    }

    ALLOCATOR_PROPERTIES proposed = {1, 0, 1, 0};
    StingyAllocator stingy;
    // SetProperties succeeded here, so the failure has to come from the pin comparing the granted
    // size with the one it needs.
    EXPECT_EQ(pin->DecideBufferSize(&stingy, &proposed), E_FAIL);
    StingyAllocator refusing(VFW_E_ALREADY_COMMITTED);
    // An error of the allocator itself is passed on unchanged instead of becoming the general
    // E_FAIL.
    EXPECT_EQ(pin->DecideBufferSize(&refusing, &proposed), VFW_E_ALREADY_COMMITTED);
    EXPECT_EQ(pin->DecideBufferSize(nullptr, &proposed), E_POINTER);
    EXPECT_EQ(pin->DecideBufferSize(&stingy, nullptr), E_POINTER);
}

// These two blocks hold the same bytes as the two expected in MediaTypeAtEachPosition. The
// connection tests use the first as the pin's own format and the second as one it must refuse.
const std::vector<BYTE> kStereo44100 = {0x01, 0x00, 0x02, 0x00, 0x44, 0xAC, 0x00, 0x00, 0x10,
                                        0xB1, 0x02, 0x00, 0x04, 0x00, 0x10, 0x00, 0x00, 0x00};
const std::vector<BYTE> kMono48000 = {0x01, 0x00, 0x01, 0x00, 0x80, 0xBB, 0x00, 0x00, 0x00,
                                      0x77, 0x01, 0x00, 0x02, 0x00, 0x10, 0x00, 0x00, 0x00};

TEST_F(OutputPin, ConnectsWithItsOwnTypeBeforeThePeers) {
    ComposedPlaylist playlist;
    ASSERT_TRUE(MakePin(playlist.Path()));
    IPin* output = static_cast<IPin*>(pin.get());
    TestInputPin peer;
    // The peer offers a format that the pin does not accept, so a connection can come about only
    // through the pin's own type.
    peer.offers = {{MEDIATYPE_Audio, MEDIASUBTYPE_PCM, kMono48000}};
    ASSERT_EQ(output->Connect(&peer, nullptr), S_OK);
    EXPECT_EQ(peer.connector, output);
    EXPECT_EQ(peer.connectedFormat, kStereo44100);
    AM_MEDIA_TYPE type = {};
    ASSERT_EQ(output->ConnectionMediaType(&type), S_OK);
    EXPECT_EQ(std::vector<BYTE>(type.pbFormat, type.pbFormat + type.cbFormat), kStereo44100);
    // ConnectionMediaType hands out a copy of the format block, which the caller has to free.
    CoTaskMemFree(type.pbFormat);
    ComPtr<IPin> connectedTo;
    EXPECT_EQ(output->ConnectedTo(&connectedTo), S_OK);
    EXPECT_EQ(connectedTo.Get(), static_cast<IPin*>(&peer));

    EXPECT_EQ(output->Connect(&peer, nullptr), VFW_E_ALREADY_CONNECTED);
    EXPECT_EQ(output->Disconnect(), S_OK);
    // Disconnecting a pin that is not connected succeeds with S_FALSE, so callers may disconnect
    // without asking first.
    EXPECT_EQ(output->Disconnect(), S_FALSE);
    EXPECT_EQ(output->ConnectedTo(&connectedTo), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(connectedTo.Get(), nullptr);
    EXPECT_EQ(output->ConnectionMediaType(&type), VFW_E_NOT_CONNECTED);
}

TEST_F(OutputPin, ConnectionHonoursTheTypeAsked) {
    ComposedPlaylist playlist;
    ASSERT_TRUE(MakePin(playlist.Path()));
    IPin* output = static_cast<IPin*>(pin.get());
    // A null formattype leaves the format open, so asked only narrows the choice; with
    // FORMAT_WaveFormatEx the type is complete. That decides the error too: a partial type that
    // fits nothing gives VFW_E_NO_ACCEPTABLE_TYPES, while a complete one gives the E_INVALIDARG of
    // the pin's own type check.
    struct AskedCase {
        const char* name;
        GUID major;
        GUID formattype;
        std::vector<BYTE> format;
        HRESULT result;
        std::vector<BYTE> connected;
    };
    const AskedCase cases[] = {
        {"audio of any format", MEDIATYPE_Audio, GUID_NULL, {}, S_OK, kStereo44100},
        {"video", MEDIATYPE_Video, GUID_NULL, {}, VFW_E_NO_ACCEPTABLE_TYPES, {}},
        // A complete type is tried as it is: only the stream's own format passes.
        {"stereo PCM at 44.1 kHz", MEDIATYPE_Audio, FORMAT_WaveFormatEx, kStereo44100, S_OK,
         kStereo44100},
        {"mono PCM at 48 kHz", MEDIATYPE_Audio, FORMAT_WaveFormatEx, kMono48000, E_INVALIDARG, {}},
    };
    for (const AskedCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestInputPin peer;
        peer.offers = {{MEDIATYPE_Audio, MEDIASUBTYPE_PCM, kMono48000}};
        AM_MEDIA_TYPE asked = {};
        asked.majortype = c.major;
        asked.subtype = MEDIASUBTYPE_PCM;
        asked.formattype = c.formattype;
        asked.cbFormat = static_cast<ULONG>(c.format.size());
        // Borrows the bytes of the case table; the cast is needed because the structure's pointer
        // is not const.
        asked.pbFormat = const_cast<BYTE*>(c.format.data());
        EXPECT_EQ(output->Connect(&peer, &asked), c.result);
        EXPECT_EQ(peer.connectedFormat, c.connected);
        // The result is ignored, since the refused rows have no connection to end.
        output->Disconnect();
    }
}

TEST_F(OutputPin, ConnectionNeedsMemoryTransportAndAnAllocatorThatGrantsTheBuffer) {
    ComposedPlaylist playlist;
    ASSERT_TRUE(MakePin(playlist.Path()));
    IPin* output = static_cast<IPin*>(pin.get());

    TestInputPin withoutTransport;
    withoutTransport.memoryTransport = false;
    EXPECT_EQ(output->Connect(&withoutTransport, nullptr), VFW_E_NO_TRANSPORT);
    // A connection that fails at the transport, after a type was found, must be undone completely.
    EXPECT_FALSE(pin->IsConnected());

    // The peer's own allocator is used when it grants the buffer...
    ComPtr<IMemAllocator> system;
    ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER,
                                              IID_IMemAllocator,
                                              reinterpret_cast<void**>(system.GetAddressOf())));
    TestInputPin generous;
    generous.ownAllocator = system.Get();
    generous.hasRequirements = true;
    // In order: 6 buffers, 10 bytes, alignment 16, prefix 8. The larger side wins for count and
    // size, so the peer's 6 beats the pin's 4 and the pin's 8192 bytes beat the peer's 10.
    generous.requirements = {6, 10, 16, 8};
    ASSERT_EQ(output->Connect(&generous, nullptr), S_OK);
    EXPECT_EQ(generous.notified, system.Get());
    ALLOCATOR_PROPERTIES granted = {};
    ASSERT_EQ(system->GetProperties(&granted), S_OK);
    EXPECT_EQ(granted.cBuffers, 6);  // as many as the peer needs, when more than the pin's
    EXPECT_EQ(granted.cbBuffer, 8192);
    EXPECT_EQ(granted.cbAlign, 16);
    EXPECT_EQ(granted.cbPrefix, 8);
    ASSERT_EQ(output->Disconnect(), S_OK);

    // ...and the pin's own when it does not.
    StingyAllocator stingy;
    // This peer's allocator grants 8191 of 8192 bytes, which DecideBufferSize rejects. The
    // connection must still succeed, with another allocator announced to the peer.
    TestInputPin mean;
    mean.ownAllocator = &stingy;
    ASSERT_EQ(output->Connect(&mean, nullptr), S_OK);
    ASSERT_NE(mean.notified, nullptr);
    EXPECT_NE(mean.notified, static_cast<IMemAllocator*>(&stingy));
    // Read before Disconnect, while the connection still keeps the notified allocator in place.
    ASSERT_EQ(mean.notified->GetProperties(&granted), S_OK);
    EXPECT_EQ(granted.cbBuffer, 8192);
    ASSERT_EQ(output->Disconnect(), S_OK);
}

TEST_F(OutputPin, SamplesCarryTheEngineBlocksStampedByTheirFirstFrame) {
    // A render of the same document without the pin, block sizes included. It must have reached
    // its end, or the comparison would be against a partial piece.
    const EngineRender expected = RenderWithEngine(ToneDocument());
    ASSERT_TRUE(expected.ended);
    ASSERT_TRUE(MakePin(ToneDocument()));
    SampleSource samples(8192);
    EXPECT_EQ(pin->FillBuffer(nullptr), E_POINTER);

    // Called by hand because no streaming thread runs here; on such a thread it comes before the
    // first FillBuffer. The discontinuity mark is then expected on the first block alone.
    pin->OnThreadStartPlay();
    std::vector<std::int16_t> pcm;
    std::int64_t frames = 0;
    std::size_t blocks = 0;
    for (;; ++blocks) {
        Delivered delivered;
        HRESULT hr = Fill(samples, delivered);
        if (hr == S_FALSE) {
            break;
        }
        ASSERT_EQ(hr, S_OK);
        // Stops a pin that delivers too many blocks before blockValues is read past its end.
        ASSERT_LT(blocks, expected.blockValues.size());
        EXPECT_EQ(delivered.discontinuity, blocks == 0);
        EXPECT_TRUE(delivered.syncPoint);
        // The time of the block's first frame, rounded once: no drift however long the piece.
        EXPECT_EQ(delivered.start, ExpectedStamp(frames, 44100));
        // blockValues counts the values of both channels, so 896 values advance the clock by 448
        // frames.
        frames += expected.blockValues[blocks] / 2;
        // Stop is worked out from the running frame count, not from start plus a rounded length,
        // so it equals the next block's start exactly and no gap or overlap appears.
        EXPECT_EQ(delivered.stop, ExpectedStamp(frames, 44100));
        pcm.insert(pcm.end(), delivered.pcm.begin(), delivered.pcm.end());
    }
    // Catches a stream that ended early, which the loop by itself would accept.
    EXPECT_EQ(blocks, expected.blockValues.size());
    EXPECT_TRUE(pcm == expected.pcm);
    // The end stays the end.
    Delivered after;
    // Asking again after the end must neither restart the piece nor fail.
    EXPECT_EQ(Fill(samples, after), S_FALSE);
}

TEST_F(OutputPin, BlockTooLargeForTheBufferIsLostWithoutMovingTheClock) {
    const EngineRender expected = RenderWithEngine(ToneDocument());
    // The test needs one block before the lost one and one after it.
    ASSERT_GE(expected.blockValues.size(), 3u);
    ASSERT_TRUE(MakePin(ToneDocument()));
    SampleSource large(8192);
    // The second block has 1024 stereo frames, 4096 bytes, so 1024 bytes cannot hold it.
    SampleSource small(1024);
    Delivered first;
    ASSERT_EQ(Fill(large, first), S_OK);
    Delivered lost;
    EXPECT_EQ(Fill(small, lost), S_FALSE);
    Delivered third;
    ASSERT_EQ(Fill(large, third), S_OK);
    // The time stamps and the audio part ways here: the third block takes the time the lost one
    // would have had, since the clock counts delivered frames only.
    EXPECT_EQ(third.start, first.stop);
    // The offset is in values, not frames: 896 for the first block and 2048 for the lost one put
    // the third at 2944.
    const std::size_t thirdOffset =
        static_cast<std::size_t>(expected.blockValues[0] + expected.blockValues[1]);
    EXPECT_TRUE(std::equal(third.pcm.begin(), third.pcm.end(),
                           expected.pcm.begin() + static_cast<std::ptrdiff_t>(thirdOffset)));
}

// A media sample over a buffer of its own whose declared size may be smaller than the buffer,
// and whose SetActualDataLength takes any length, as a peer's allocator may have it.
class LooseSample : public IMediaSample {
  public:
    // The real storage is 16384 bytes whatever size is declared, so a pin that writes too much
    // damages only the marker bytes, where the test can count them, and not foreign memory.
    LooseSample(long declaredBytes, bool pointerFails)
        : size(declaredBytes), failPointer(pointerFails), storage(16384, kUntouched) {}
    // Fill value of the storage. An overrun that happens to write this same value is not counted,
    // but a run of audio would hardly consist of it alone.
    static constexpr BYTE kUntouched = 0x5A;

    STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // Fixed counts as in StingyAllocator: the sample is a local of the test and must not delete
    // itself.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetPointer(BYTE** buffer) override {
        *buffer = failPointer ? nullptr : storage.data();
        return failPointer ? E_UNEXPECTED : S_OK;
    }
    STDMETHODIMP_(long) GetSize() override { return size; }
    STDMETHODIMP GetTime(REFERENCE_TIME*, REFERENCE_TIME*) override { return E_NOTIMPL; }
    STDMETHODIMP SetTime(REFERENCE_TIME*, REFERENCE_TIME*) override { return S_OK; }
    STDMETHODIMP IsSyncPoint() override { return S_OK; }
    STDMETHODIMP SetSyncPoint(BOOL) override { return S_OK; }
    STDMETHODIMP IsPreroll() override { return S_FALSE; }
    STDMETHODIMP SetPreroll(BOOL) override { return S_OK; }
    STDMETHODIMP_(long) GetActualDataLength() override { return length; }
    STDMETHODIMP SetActualDataLength(long bytes) override {
        // Accepts a length above size, where a system sample would refuse it. The pin therefore
        // gets no help from the sample and has to compare the block with GetSize() itself.
        length = bytes;
        return S_OK;
    }
    STDMETHODIMP GetMediaType(AM_MEDIA_TYPE**) override { return S_FALSE; }
    STDMETHODIMP SetMediaType(AM_MEDIA_TYPE*) override { return S_OK; }
    STDMETHODIMP IsDiscontinuity() override { return S_FALSE; }
    STDMETHODIMP SetDiscontinuity(BOOL) override { return S_OK; }
    STDMETHODIMP GetMediaTime(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
    STDMETHODIMP SetMediaTime(LONGLONG*, LONGLONG*) override { return S_OK; }

    // Bytes written beyond the declared size.
    std::size_t WrittenBeyondSize() const {
        // Starts at the declared size, so legitimate data before it is left out of the count.
        return static_cast<std::size_t>(std::count_if(storage.begin() + size, storage.end(),
                                                      [](BYTE b) { return b != kUntouched; }));
    }

  private:
    const long size;
    const bool failPointer;
    std::vector<BYTE> storage;
    long length = 0;
};

TEST_F(OutputPin, FillBufferWritesNoMoreThanTheSampleHoldsAndFailsWithoutABuffer) {
    ASSERT_TRUE(MakePin(ToneDocument()));
    LooseSample fits(8192, false);
    ASSERT_EQ(pin->FillBuffer(&fits), S_OK);
    // The first block has 896 values of 2 bytes, 1792 in all: the length set is that of the block,
    // not the 8192 the sample could hold.
    EXPECT_EQ(fits.GetActualDataLength(), 896 * 2);
    // A block larger than the sample ends the stream, with nothing written past its size.
    LooseSample small(1024, false);
    // The second block needs 4096 bytes. The sample's storage could take them, but the declared
    // 1024 is the limit that counts.
    EXPECT_EQ(pin->FillBuffer(&small), S_FALSE);
    EXPECT_EQ(small.WrittenBeyondSize(), 0u);
    // A sample without a buffer is a failure, not the end of the stream.
    LooseSample pointerless(8192, true);
    // The two results lead to different ends: S_FALSE closes the stream in the normal way, a
    // failure code reports an error.
    EXPECT_EQ(pin->FillBuffer(&pointerless), E_FAIL);
}

TEST_F(OutputPin, RefusedDurationLeavesThePieceAndThePositionAsTheyWere) {
    const EngineRender expected = RenderWithEngine(ToneDocument());
    ASSERT_TRUE(expected.ended);
    ASSERT_TRUE(MakePin(ToneDocument()));
    SampleSource samples(8192);
    // Both calls of play() add to pcm and frames, so a jump in the audio or in the stamps across
    // the refused change would show in the second call.
    std::vector<std::int16_t> pcm;
    std::int64_t frames = 0;
    // Plays up to `blocks` blocks, checking their stamps; true when the stream ended.
    auto play = [&](std::size_t blocks) {
        for (std::size_t i = 0; i < blocks; ++i) {
            Delivered delivered;
            const HRESULT hr = Fill(samples, delivered);
            if (hr != S_OK) {
                EXPECT_EQ(hr, S_FALSE);
                return true;
            }
            EXPECT_EQ(delivered.start, ExpectedStamp(frames, 44100));
            frames += static_cast<std::int64_t>(delivered.pcm.size() / 2);
            pcm.insert(pcm.end(), delivered.pcm.begin(), delivered.pcm.end());
        }
        return false;
    };
    // Stops in the middle of the piece, so that the refusal meets an engine that has already moved
    // on.
    ASSERT_FALSE(play(3));
    // 10^9 s cannot be covered: a list that long is refused.
    EXPECT_EQ(pin->ChangeDuration(1000 * 1000 * 1000 * kSecond), E_FAIL);
    LONGLONG duration = 0;
    LONGLONG current = -1;
    LONGLONG stop = 0;
    EXPECT_EQ(Seeking()->GetDuration(&duration), S_OK);
    EXPECT_EQ(Seeking()->GetPositions(&current, &stop), S_OK);
    EXPECT_EQ(duration, 38500000);
    // The current position is the start set by seeking, not the progress of playing, so it is
    // still 0 after three blocks. The duration of 38500000 units is 3.85 s.
    EXPECT_EQ(current, 0);
    EXPECT_EQ(stop, 38500000);
    // Asks for as many blocks as the whole piece has, three more than are left, so play() must run
    // into the end and return true.
    EXPECT_TRUE(play(expected.blockValues.size()));
    EXPECT_TRUE(pcm == expected.pcm) << pcm.size() << " values, expected " << expected.pcm.size();
}

TEST_F(OutputPin, RateDividesTheTimeStampsAndIsRefusedAtZeroOrBelow) {
    ASSERT_TRUE(MakePin(ToneDocument()));
    struct RateCase {
        double rate;
        HRESULT result;
        double after;
    };
    // A refused rate leaves the one in force.
    const RateCase cases[] = {
        {0.0, E_FAIL, 1.0},  {2.0, S_OK, 2.0},
        {-1.0, E_FAIL, 2.0}, {std::numeric_limits<double>::quiet_NaN(), E_FAIL, 2.0},
        {0.0, E_FAIL, 2.0},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(Seeking()->SetRate(c.rate), c.result);
        double rate = 0;
        EXPECT_EQ(Seeking()->GetRate(&rate), S_OK);
        EXPECT_EQ(rate, c.after);
    }
    SampleSource samples(8192);
    Delivered first;
    Delivered second;
    ASSERT_EQ(Fill(samples, first), S_OK);
    ASSERT_EQ(Fill(samples, second), S_OK);
    EXPECT_EQ(first.start, 0);
    EXPECT_EQ(second.start, first.stop);
    // The first block holds 448 frames, 101,587.3 units, stamped at half and rounded once.
    EXPECT_EQ(first.stop, 50794);
    EXPECT_EQ(second.stop, ExpectedStamp(448 + 1024, 44100, 2.0));
    // 1472 frames last 333,786.8 units, and half of that rounds to 166893. Adding the rounded
    // lengths of the two blocks, 50794 and 116100, would give 166894, so this value tells the two
    // methods apart.
    EXPECT_EQ(second.stop, 166893);
}

TEST_F(OutputPin, NewStartRepositionsAndStampsFromIt) {
    const REFERENCE_TIME start = 2 * kSecond;
    // The reference render begins at 2 s itself, so its first block is the one the pin must
    // deliver after the seek.
    const EngineRender expected = RenderWithEngine(ToneDocument(), 0, start);
    ASSERT_TRUE(expected.ended);
    ASSERT_TRUE(MakePin(ToneDocument()));
    SampleSource samples(8192);
    Delivered before;
    // One block from the old position is taken first, so the seek has to discard a stream in
    // progress and not just set up a new one.
    ASSERT_EQ(Fill(samples, before), S_OK);

    LONGLONG position = start;
    // The graph adds flags beyond the positioning bits.
    ASSERT_EQ(
        Seeking()->SetPositions(&position, AM_SEEKING_AbsolutePositioning | AM_SEEKING_ReturnTime,
                                nullptr, AM_SEEKING_NoPositioning),
        S_OK);
    Delivered next;
    ASSERT_EQ(Fill(samples, next), S_OK);
    // Stamps count from the new start: the first block after a seek to 2 s begins at 0, not at 2
    // s.
    EXPECT_EQ(next.start, 0);
    EXPECT_EQ(next.stop, ExpectedStamp(expected.blockValues[0] / 2, 44100));
    EXPECT_TRUE(std::equal(next.pcm.begin(), next.pcm.end(), expected.pcm.begin()));
    ASSERT_EQ(next.pcm.size(), static_cast<std::size_t>(expected.blockValues[0]));
}

TEST_F(OutputPin, RefusedStartLeavesThePositionsAsTheyWere) {
    ASSERT_TRUE(MakePin(ToneDocument()));
    LONGLONG duration = 0;
    ASSERT_EQ(Seeking()->GetDuration(&duration), S_OK);
    // Sets 1 s and 3 s, values that differ from the defaults, so that a refused call which resets
    // the positions is noticed as well.
    LONGLONG start = kSecond;
    LONGLONG stop = 3 * kSecond;
    ASSERT_EQ(Seeking()->SetPositions(&start, AM_SEEKING_AbsolutePositioning, &stop,
                                      AM_SEEKING_AbsolutePositioning),
              S_OK);
    struct StartCase {
        const char* name;
        LONGLONG start;
        DWORD positioning;
    };
    // The relative row goes 2 s back from 1 s and lands at -1 s. The smallest time is there
    // because arithmetic on it can overflow before a range check is reached.
    const StartCase cases[] = {
        {"beyond the piece", duration + 100 * kSecond, AM_SEEKING_AbsolutePositioning},
        {"before the piece", -1, AM_SEEKING_AbsolutePositioning},
        {"the smallest time", std::numeric_limits<LONGLONG>::min(), AM_SEEKING_AbsolutePositioning},
        {"relative, before the piece", -2 * kSecond, AM_SEEKING_RelativePositioning},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        LONGLONG asked = c.start;
        // A valid stop by itself, yet it must not be applied: when the start is refused, the whole
        // call is.
        LONGLONG askedStop = 2 * kSecond;
        // The times returned are those in force.
        EXPECT_EQ(Seeking()->SetPositions(&asked, c.positioning | AM_SEEKING_ReturnTime, &askedStop,
                                          AM_SEEKING_AbsolutePositioning | AM_SEEKING_ReturnTime),
                  E_FAIL);
        // AM_SEEKING_ReturnTime is honoured even on failure, so the caller's variables are
        // overwritten with the 1 s and 3 s still in force.
        EXPECT_EQ(asked, kSecond);
        EXPECT_EQ(askedStop, 3 * kSecond);
        LONGLONG current = 0;
        LONGLONG reportedStop = 0;
        EXPECT_EQ(Seeking()->GetPositions(&current, &reportedStop), S_OK);
        EXPECT_EQ(current, kSecond);
        EXPECT_EQ(reportedStop, 3 * kSecond);
    }
    // A new length goes on from the start in force.
    EXPECT_EQ(pin->ChangeDuration(2 * kSecond), S_OK);
    LONGLONG current = 0;
    EXPECT_EQ(Seeking()->GetDuration(&duration), S_OK);
    EXPECT_EQ(Seeking()->GetPositions(&current, &stop), S_OK);
    EXPECT_EQ(duration, 2 * kSecond);
    EXPECT_EQ(current, kSecond);
    // The stop moves from 3 s to the new end at 2 s, while the start stays at 1 s.
    EXPECT_EQ(stop, 2 * kSecond);
}

// A new length from a start position: all of it applies, or none. The piece goes on from the
// position, which must lie before the new length unless it is the start of the piece.
TEST_F(OutputPin, NewLengthFromAPositionAppliesWhollyOrNotAtAll) {
    // 3.85 s, the length the refused rows must still report.
    constexpr REFERENCE_TIME kDocumentLength = 38500000;
    struct LengthCase {
        const char* name;
        REFERENCE_TIME position;
        REFERENCE_TIME length;
        HRESULT result;
    };
    // The new length must lie strictly beyond the position, so 2 s at position 2 s is refused. The
    // empty piece passes because its position is the start. A negative length gives E_INVALIDARG
    // wherever the position is, a length that is too short E_FAIL.
    const LengthCase cases[] = {
        {"shorter than the position", 3 * kSecond, 2 * kSecond, E_FAIL},
        {"ending at the position", 2 * kSecond, 2 * kSecond, E_FAIL},
        {"longer than the position", kSecond, 2 * kSecond, S_OK},
        {"negative", 0, -kSecond, E_INVALIDARG},
        {"the smallest time", 0, std::numeric_limits<REFERENCE_TIME>::min(), E_INVALIDARG},
        {"negative, from a position", kSecond, -1, E_INVALIDARG},
        {"empty, from the start", 0, 0, S_OK},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh pin for the row, so no length or position carries over from the one before.
        ASSERT_TRUE(MakePin(ToneDocument()));
        LONGLONG start = c.position;
        ASSERT_EQ(Seeking()->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr,
                                          AM_SEEKING_NoPositioning),
                  S_OK);
        EXPECT_EQ(pin->ChangeDuration(c.length), c.result);

        const bool applied = c.result == S_OK;
        const REFERENCE_TIME length = applied ? c.length : kDocumentLength;
        LONGLONG duration = 0;
        LONGLONG current = -1;
        LONGLONG stop = 0;
        EXPECT_EQ(Seeking()->GetDuration(&duration), S_OK);
        EXPECT_EQ(Seeking()->GetPositions(&current, &stop), S_OK);
        EXPECT_EQ(duration, length);
        EXPECT_EQ(current, c.position);
        EXPECT_EQ(stop, length);

        // What plays is that piece from the position.
        std::vector<std::int16_t> expected;
        // RenderWithEngine takes 0 as the document's own length, which the refused rows rely on,
        // so the empty piece cannot be rendered that way and is expected as no values.
        if (length > 0) {
            const EngineRender render =
                RenderWithEngine(ToneDocument(), applied ? c.length : 0, c.position);
            ASSERT_TRUE(render.ended);
            expected = render.pcm;
        }
        SampleSource samples(8192);
        std::vector<std::int16_t> pcm;
        Delivered delivered;
        HRESULT hr = S_OK;
        // Fill() replaces the contents of delivered on success, so one object serves the whole
        // loop.
        while ((hr = Fill(samples, delivered)) == S_OK) {
            pcm.insert(pcm.end(), delivered.pcm.begin(), delivered.pcm.end());
        }
        EXPECT_EQ(hr, S_FALSE);
        EXPECT_TRUE(pcm == expected) << pcm.size() << " values, expected " << expected.size();
    }
}

TEST_F(OutputPin, SeekingAnswersInMediaTimeOnly) {
    ASSERT_TRUE(MakePin(ToneDocument()));
    DWORD capabilities = 0;
    EXPECT_EQ(Seeking()->GetCapabilities(&capabilities), S_OK);
    // The mask lacks the bit for AM_SEEKING_CanGetCurrentPos, in line with the reduced answer
    // below and with GetCurrentPosition giving E_NOTIMPL.
    EXPECT_EQ(capabilities, 0x37u);
    DWORD asked = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanGetCurrentPos;
    // With part of the request supported, the answer is S_FALSE and asked is cut down to that
    // part; with none of it, E_FAIL.
    EXPECT_EQ(Seeking()->CheckCapabilities(&asked), S_FALSE);
    EXPECT_EQ(asked, static_cast<DWORD>(AM_SEEKING_CanSeekAbsolute));
    asked = AM_SEEKING_CanPlayBackwards;
    EXPECT_EQ(Seeking()->CheckCapabilities(&asked), E_FAIL);

    EXPECT_EQ(Seeking()->IsFormatSupported(&TIME_FORMAT_MEDIA_TIME), S_OK);
    EXPECT_EQ(Seeking()->IsFormatSupported(&TIME_FORMAT_SAMPLE), S_FALSE);
    EXPECT_EQ(Seeking()->SetTimeFormat(&TIME_FORMAT_SAMPLE), E_INVALIDARG);
    EXPECT_EQ(Seeking()->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME), S_OK);
    GUID format = GUID_NULL;
    EXPECT_EQ(Seeking()->GetTimeFormat(&format), S_OK);
    EXPECT_TRUE(IsEqualGUID(format, TIME_FORMAT_MEDIA_TIME));
    EXPECT_EQ(Seeking()->IsUsingTimeFormat(&TIME_FORMAT_SAMPLE), S_FALSE);
    LONGLONG converted = 0;
    // A null format stands for the one in use, media time, so this conversion is between equal
    // formats and the value passes through.
    EXPECT_EQ(Seeking()->ConvertTimeFormat(&converted, nullptr, 1234, &TIME_FORMAT_MEDIA_TIME),
              S_OK);
    EXPECT_EQ(converted, 1234);
    EXPECT_EQ(Seeking()->ConvertTimeFormat(&converted, &TIME_FORMAT_SAMPLE, 1, nullptr),
              E_INVALIDARG);
    LONGLONG current = 0;
    EXPECT_EQ(Seeking()->GetCurrentPosition(&current), E_NOTIMPL);
    LONGLONG earliest = -1;
    LONGLONG latest = -1;
    EXPECT_EQ(Seeking()->GetAvailable(&earliest, &latest), S_OK);
    LONGLONG duration = 0;
    EXPECT_EQ(Seeking()->GetDuration(&duration), S_OK);
    EXPECT_EQ(earliest, 0);
    EXPECT_EQ(latest, duration);
    // Stop positions: absolute, relative to the old stop, and relative to the start.
    LONGLONG stop = 3 * kSecond;
    EXPECT_EQ(Seeking()->SetPositions(nullptr, AM_SEEKING_NoPositioning, &stop,
                                      AM_SEEKING_AbsolutePositioning),
              S_OK);
    // Relative to the stop of 3 s set just before, so 2 s comes back; these calls depend on their
    // order.
    stop = -kSecond;
    EXPECT_EQ(Seeking()->SetPositions(nullptr, AM_SEEKING_NoPositioning, &stop,
                                      AM_SEEKING_RelativePositioning | AM_SEEKING_ReturnTime),
              S_OK);
    EXPECT_EQ(stop, 2 * kSecond);
    LONGLONG start = kSecond;
    stop = kSecond / 2;
    // Incremental positioning measures the stop from the start given in the same call: 1 s and
    // half a second make 1.5 s.
    EXPECT_EQ(Seeking()->SetPositions(&start, AM_SEEKING_AbsolutePositioning, &stop,
                                      AM_SEEKING_IncrementalPositioning),
              S_OK);
    EXPECT_EQ(Seeking()->GetStopPosition(&stop), S_OK);
    EXPECT_EQ(stop, kSecond + kSecond / 2);
    // Incremental positioning has a meaning for the stop alone, so asking for it on the start is
    // an error.
    EXPECT_EQ(Seeking()->SetPositions(&start, AM_SEEKING_IncrementalPositioning, nullptr,
                                      AM_SEEKING_NoPositioning),
              E_INVALIDARG);
    // Positioning was asked for without a value to read; a null pointer is allowed only with
    // AM_SEEKING_NoPositioning.
    EXPECT_EQ(Seeking()->SetPositions(nullptr, AM_SEEKING_AbsolutePositioning, nullptr,
                                      AM_SEEKING_NoPositioning),
              E_POINTER);
}

TEST_F(OutputPin, EveryStartOfStreamingBeginsANewSegment) {
    ASSERT_TRUE(MakePin(ToneDocument()));
    IPin* output = static_cast<IPin*>(pin.get());
    TestInputPin peer;
    ASSERT_EQ(output->Connect(&peer, nullptr), S_OK);
    ASSERT_EQ(host->Pause(), S_OK);
    // Waiting for the end before the next step makes the sample counts checked below independent
    // of thread timing.
    ASSERT_TRUE(peer.WaitForEndsOfStream(1, 20000));
    // A new rate restarts the stream where it stands, at its end; a new start from there.
    ASSERT_EQ(Seeking()->SetRate(2.0), S_OK);
    // The stream restarts where it stood, at its end, so it brings a new segment and an end of
    // stream but no samples.
    ASSERT_TRUE(peer.WaitForEndsOfStream(2, 20000));
    LONGLONG start = kSecond;
    ASSERT_EQ(Seeking()->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr,
                                      AM_SEEKING_NoPositioning),
              S_OK);
    ASSERT_TRUE(peer.WaitForEndsOfStream(3, 20000));
    // The filter is stopped before the pins are disconnected, since a connection cannot be broken
    // while streaming; the record is read after that, when nothing adds to it.
    ASSERT_EQ(host->Stop(), S_OK);
    ASSERT_EQ(output->Disconnect(), S_OK);

    const TestInputPin::Stream received = peer.Received();
    ASSERT_EQ(received.segments.size(), 3u);
    // Start, stop and rate. The third row keeps the rate of 2.0, because a seek does not reset it,
    // and its stop is still the end of the piece.
    const TestInputPin::Segment expected[] = {
        {0, 38500000, 1.0}, {0, 38500000, 2.0}, {kSecond, 38500000, 2.0}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(received.segments[i].start, expected[i].start);
        EXPECT_EQ(received.segments[i].stop, expected[i].stop);
        EXPECT_EQ(received.segments[i].rate, expected[i].rate);
    }
    // Each segment comes before the samples of its stream, which are stamped from 0.
    EXPECT_EQ(received.samplesBeforeSegment[0], 0u);
    EXPECT_GT(received.samplesBeforeSegment[1], 0u);
    // Equal counts show that the rate change alone delivered no samples.
    EXPECT_EQ(received.samplesBeforeSegment[2], received.samplesBeforeSegment[1]);
    ASSERT_GT(received.sampleStarts.size(), received.samplesBeforeSegment[2]);
    // The first sample of the third stream is stamped 0 although its segment begins at 1 s.
    EXPECT_EQ(received.sampleStarts[received.samplesBeforeSegment[2]], 0);
}

// The host lets go of the filter while its stream runs or waits at a paused peer, without
// stopping it first: the last release must end the stream, neither crash nor hang.
TEST(Teardown, ReleaseWhileRunningOrPausedEndsTheStreamFirst) {
    ComApartment apartment;
    FilterModule module;
    ASSERT_TRUE(module.Loaded());
    for (bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused, the peer holding a sample" : "running");
        TestInputPin peer;  // outlives the filter, which calls it as it goes
        // In the paused round the peer keeps a sample, which leaves the pin's thread waiting at
        // the peer when the filter is released; the running round catches it in the middle of
        // delivering.
        peer.holdSamples = paused;
        ComPtr<IBaseFilter> filter = module.Create<IBaseFilter>();
        ASSERT_NE(filter.Get(), nullptr);
        ComPtr<ILuSeamless> control;
        ComPtr<IFileSourceFilter> source;
        ASSERT_HRESULT_SUCCEEDED(filter.As(&control));
        ASSERT_HRESULT_SUCCEEDED(filter.As(&source));
        ASSERT_EQ(control->SetRequestedDuration(600 * kSecond), S_OK);  // still streaming
        ASSERT_EQ(source->Load(ToneDocument().c_str(), nullptr), S_OK);
        ASSERT_EQ(FilterOutputPin(filter.Get())->Connect(&peer, nullptr), S_OK);
        ASSERT_EQ(paused ? filter->Pause() : filter->Run(0), S_OK);
        // Makes sure that the thread is really streaming before the references go, or the release
        // would test an idle filter.
        ASSERT_TRUE(peer.WaitForSamples(paused ? 1 : 20, 20000));

        // These interfaces hold references to the filter; they go first so that the one detached
        // below is the last held here.
        control.Reset();
        source.Reset();
        HANDLE released = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        // The release runs on a thread of its own, so that a hang shows up as a timeout. The
        // thread is detached because joining a stuck one would hang the test as well, and Detach
        // hands over the reference so that no ComPtr releases it a second time.
        std::thread([last = filter.Detach(), released] {
            last->Release();
            SetEvent(released);
        }).detach();
        if (WaitForSingleObject(released, 10000) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "the last release of a streaming filter does not return";
            std::fflush(stdout);
            // Going on is not possible after a hang, as the stuck release may still use the peer
            // on this stack. TerminateProcess does not flush C streams, hence the fflush before
            // it.
            TerminateProcess(GetCurrentProcess(), 3);
        }
        CloseHandle(released);
    }
}

TEST_F(OutputPin, FailedConstructionIsReported) {
    TempFolder folder;
    EXPECT_FALSE(MakePin(Wide(folder.File("missing.xml"))));
    ComposedPlaylist playlist({"2", "0", 2, 4, false});
    EXPECT_FALSE(MakePin(playlist.Path(), 10 * kSecond));  // no sequence to fill 10 s
    // The same playlist works at 1 s, so the failure above comes from the length asked for and not
    // from the document.
    EXPECT_TRUE(MakePin(playlist.Path(), kSecond));
}

}  // namespace
