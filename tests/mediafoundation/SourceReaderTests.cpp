// The demo playlist read by its luseamless: URL with Media Foundation's Source Reader, the host
// most programs use: 16-bit data equal to the native tool's render, floats equal to the
// engine's, from any start position; sample times from the frames, the presentation's duration,
// the playlist's title and author, and the rates the filter plays at.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#include "EngineFloats.h"
#include "MediaFoundationHost.h"

namespace {

std::wstring Demo() {
    return SourcePath(L"examples/demo/demo.xml");
}

// Joins the folder and the case's name into the path of its .wav render. The narrow strings are
// widened one char at a time, which keeps them intact only while folder and name are plain ASCII.
std::wstring ExpectedRender(const ReaderCase& c) {
    const std::string folder = READER_EXPECTED_FOLDER;
    return std::wstring(folder.begin(), folder.end()) + L"/" +
           std::wstring(c.name.begin(), c.name.end()) + L".wav";
}

std::wstring CaseUrl(const ReaderCase& c) {
    return PlaylistUrl(Demo(), c.duration, c.fade);
}

// Returns a copy of the first case with that name. With no match it records a non-fatal failure
// and returns a default-constructed case, so the calling test fails yet runs on.
ReaderCase FindCase(const std::string& name) {
    for (const ReaderCase& c : ReadReaderCases()) {
        if (c.name == name) {
            return c;
        }
    }
    ADD_FAILURE() << "no case " << name;
    return {};
}

// The reader's media source, for its services.
ComPtr<IMFMediaSource> ReaderSource(IMFSourceReader* reader) {
    ComPtr<IMFMediaSource> source;
    reader->GetServiceForStream(static_cast<DWORD>(MF_SOURCE_READER_MEDIASOURCE), GUID_NULL,
                                IID_PPV_ARGS(&source));
    return source;
}

// Gives each test its own Media Foundation run, as googletest builds a new fixture object per
// test. A failed assertion in SetUp is fatal, so the test body is then skipped and makes no calls
// without the platform.
class SourceReader : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_HRESULT_SUCCEEDED(run.Started()); }

    // Outlives the test body, so the COM pointers a test holds as locals are released before this
    // member is destroyed.
    MediaFoundationRun run;
};

// Reads the piece as PCM through the reader and compares it byte for byte with the data of the
// stored .wav, for the cases with and without a start position.
TEST_F(SourceReader, SixteenBitDataEqualsTheNativeToolsRender) {
    const std::vector<ReaderCase> cases = ReadReaderCases();
    // An empty case list would skip the loop below and let the test pass without checking
    // anything.
    ASSERT_FALSE(cases.empty());
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ReaderPiece piece = ReadPiece(CaseUrl(c), MFAudioFormat_PCM, c.start);
        // Fatal, since the fields and data compared below mean nothing for a URL that did not
        // open.
        ASSERT_EQ(piece.opened, S_OK);
        EXPECT_EQ(piece.read, S_OK);
        EXPECT_EQ(piece.channels, 2u);
        EXPECT_EQ(piece.sampleRate, 44100u);
        const std::vector<std::uint8_t> expected = WavData(ExpectedRender(c));
        // Rules out an empty render, which would count as equal to a read that also gave no data.
        ASSERT_FALSE(expected.empty()) << "no native render for the case";
        // Comparing inside EXPECT_TRUE keeps googletest from printing the contents of two long
        // byte vectors on a mismatch; the two sizes are the useful hint.
        EXPECT_TRUE(piece.data == expected)
            << piece.data.size() << " bytes read, " << expected.size() << " rendered";
    }
}

// Takes the expected values from the engine itself, given the same playlist, duration, fade and
// start, instead of from a stored render.
TEST_F(SourceReader, FloatsEqualTheEnginesFloats) {
    for (const ReaderCase& c : ReadReaderCases()) {
        SCOPED_TRACE(c.name);
        const ReaderPiece piece = ReadPiece(CaseUrl(c), MFAudioFormat_Float, c.start);
        ASSERT_EQ(piece.opened, S_OK);
        EXPECT_EQ(piece.read, S_OK);
        const std::vector<float> expected = EngineFloats(Demo(), c.duration, c.fade, c.start);
        ASSERT_FALSE(expected.empty());
        // Must hold before the memcmp below, which reads piece.data.size() bytes from both
        // buffers. The engine's count is in floats, so it is scaled to bytes.
        ASSERT_EQ(piece.data.size(), expected.size() * sizeof(float));
        // A comparison of bits, stricter than float equality: 0.0 and -0.0 would differ here.
        EXPECT_EQ(std::memcmp(piece.data.data(), expected.data(), piece.data.size()), 0);
    }
}

// Expects the data after a seek in a running source to equal the same render that a read started
// at that position is held to in the first test.
TEST_F(SourceReader, SeeksWhileReadingAsIfStartedThere) {
    for (const ReaderCase& c : ReadReaderCases()) {
        // Tests whether a start is present, not its value, so a case that starts explicitly at 0
        // is still run.
        if (!c.start) {
            continue;
        }
        SCOPED_TRACE(c.name);
        // Ten samples from the start, then the new position while the source runs.
        const ReaderPiece piece = ReadPiece(CaseUrl(c), MFAudioFormat_PCM, c.start, 10);
        ASSERT_EQ(piece.opened, S_OK);
        EXPECT_EQ(piece.read, S_OK);
        EXPECT_TRUE(piece.data == WavData(ExpectedRender(c)))
            << piece.data.size() << " bytes read after the seek";
    }
}

// Follows the samples with a running frame count and derives the expected time and duration of
// each from it, so a gap, an overlap or accumulated rounding shows up at the sample where it
// begins.
TEST_F(SourceReader, StampsSamplesFromTheirFramesAndEndsAtTheRequestedLength) {
    for (const ReaderCase& c : ReadReaderCases()) {
        SCOPED_TRACE(c.name);
        const ReaderPiece piece = ReadPiece(CaseUrl(c), MFAudioFormat_PCM, c.start);
        ASSERT_EQ(piece.read, S_OK);
        ASSERT_FALSE(piece.samples.empty());
        // The arranged length: the case's, or the demo's DefaultDuration of 90 s.
        const REFERENCE_TIME length = c.duration > 0 ? c.duration : 90 * kUnitsPerSecond;
        // The presentation's duration is that of the whole piece, also for a case that starts
        // further in.
        EXPECT_EQ(piece.duration, static_cast<UINT64>(length));

        // Each sample at the time of its first frame in the piece, as straight play reaches it.
        std::int64_t frame = FramesBefore(c.start.value_or(0), piece.sampleRate);
        EXPECT_TRUE(piece.samples.front().discontinuity);
        for (std::size_t i = 0; i < piece.samples.size(); ++i) {
            const ReadSample& sample = piece.samples[i];
            // A frame is two 16-bit channels, hence 4 bytes: a sample of 4096 bytes holds 1024
            // frames.
            const std::int64_t frames = static_cast<std::int64_t>(sample.bytes / 4);
            ASSERT_EQ(sample.time, FramesToTime(frame, piece.sampleRate)) << "sample " << i;
            // The duration is the difference of two converted frame positions, not a converted
            // frame count. At 44100 Hz 1024 frames last about 232199.55 units, so equal samples
            // get 232199 or 232200 units, and each ends exactly where the next begins.
            ASSERT_EQ(sample.duration, FramesToTime(frame + frames, piece.sampleRate) - sample.time)
                << "sample " << i;
            // Data is contiguous after the first sample, so a later discontinuity mark would
            // wrongly announce a break.
            EXPECT_EQ(sample.discontinuity, i == 0) << "sample " << i;
            frame += frames;
        }
        // The last sample ends within a frame of the length.
        const REFERENCE_TIME end = piece.samples.back().time + piece.samples.back().duration;
        // The requested length need not fall on a frame boundary. One frame at 44100 Hz is about
        // 227 units of 100 ns, which is the tolerance.
        EXPECT_LE(std::abs(end - length), FramesToTime(1, piece.sampleRate));
    }
}

// Walks from the reader to its media source, from there to the metadata provider, and asks it for
// the presentation's properties. A null title or author in the table means that the property must
// be absent, not empty.
TEST_F(SourceReader, GivesThePlaylistsTitleAndAuthor) {
    const struct {
        std::wstring playlist;
        const wchar_t* title;
        const wchar_t* author;
    } cases[] = {
        {Demo(), L"Loop Garden", L"LuSeamless demo generator"},
        {SourcePath(L"tests/fixtures/real/tone.xml"), nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.playlist.begin(), c.playlist.end()));
        ComPtr<IMFSourceReader> reader;
        ASSERT_EQ(MFCreateSourceReaderFromURL(PlaylistUrl(c.playlist).c_str(), nullptr, &reader),
                  S_OK);
        ComPtr<IMFMetadataProvider> provider;
        ASSERT_EQ(MFGetService(ReaderSource(reader.Get()).Get(), MF_METADATA_PROVIDER_SERVICE,
                               IID_PPV_ARGS(&provider)),
                  S_OK);
        ComPtr<IMFPresentationDescriptor> descriptor;
        ASSERT_EQ(ReaderSource(reader.Get())->CreatePresentationDescriptor(&descriptor), S_OK);
        ComPtr<IMFMetadata> metadata;
        // Stream identifier 0 asks for the metadata of the presentation as a whole and not of a
        // single stream.
        ASSERT_EQ(provider->GetMFMetadata(descriptor.Get(), 0, 0, &metadata), S_OK);

        PROPVARIANT names;
        ASSERT_EQ(metadata->GetAllPropertyNames(&names), S_OK);
        // The type is checked for both playlists: one without title and author still yields a
        // string vector, with no elements.
        EXPECT_EQ(names.vt, VT_VECTOR | VT_LPWSTR);
        EXPECT_EQ(names.calpwstr.cElems, c.title != nullptr ? 2u : 0u);
        // Frees the array of names and its strings, which the caller owns.
        PropVariantClear(&names);
        for (const auto& [name, expected] :
             {std::make_pair(L"Title", c.title), std::make_pair(L"Author", c.author)}) {
            PROPVARIANT value;
            const HRESULT hr = metadata->GetProperty(name, &value);
            // An absent property leaves no value to compare or free, so the loop goes on to the
            // next name.
            if (expected == nullptr) {
                EXPECT_EQ(hr, MF_E_PROPERTY_NOT_FOUND) << name;
                continue;
            }
            ASSERT_EQ(hr, S_OK) << name;
            ASSERT_EQ(value.vt, VT_LPWSTR);
            EXPECT_STREQ(value.pwszVal, expected);
            PropVariantClear(&value);
        }
        PROPVARIANT value;
        PropVariantInit(&value);
        // The metadata is read-only, so even a property name it knows is refused.
        EXPECT_EQ(metadata->SetProperty(L"Title", &value), E_ACCESSDENIED);
    }
}

// Checks the rate support and rate control services against one table, then reads the whole piece
// at rate 2 and expects the bytes of the ordinary render.
TEST_F(SourceReader, OffersTheRatesTheFilterPlaysAtWithoutChangingTheData) {
    const ReaderCase c = FindCase("sixty-seconds");
    ComPtr<IMFSourceReader> reader;
    ASSERT_EQ(MFCreateSourceReaderFromURL(CaseUrl(c).c_str(), nullptr, &reader), S_OK);
    ComPtr<IMFRateSupport> support;
    ComPtr<IMFRateControl> control;
    ASSERT_EQ(MFGetService(ReaderSource(reader.Get()).Get(), MF_RATE_CONTROL_SERVICE,
                           IID_PPV_ARGS(&support)),
              S_OK);
    ASSERT_EQ(MFGetService(ReaderSource(reader.Get()).Get(), MF_RATE_CONTROL_SERVICE,
                           IID_PPV_ARGS(&control)),
              S_OK);
    // Each row holds the result expected from both IsRateSupported and SetRate, so the two
    // interfaces cannot disagree. Rate 0, reverse play and thinning are refused, each with its own
    // error code.
    const struct {
        BOOL thin;
        float rate;
        HRESULT supported;
    } rates[] = {
        {FALSE, 1.0f, S_OK},
        {FALSE, 2.0f, S_OK},
        {FALSE, 0.25f, S_OK},
        {FALSE, 0.0f, MF_E_UNSUPPORTED_RATE},
        {FALSE, -1.0f, MF_E_REVERSE_UNSUPPORTED},
        {TRUE, 1.0f, MF_E_THINNING_UNSUPPORTED},
    };
    for (const auto& r : rates) {
        SCOPED_TRACE(r.rate);
        float nearest = 0.0f;
        EXPECT_EQ(support->IsRateSupported(r.thin, r.rate, &nearest), r.supported);
        EXPECT_EQ(control->SetRate(r.thin, r.rate), r.supported);
        if (r.supported == S_OK) {
            // For a supported rate the nearest one is the rate itself; for refused rates the value
            // is left unchecked.
            EXPECT_EQ(nearest, r.rate);
        }
    }
    float slowest = 0.0f;
    float fastest = 0.0f;
    EXPECT_EQ(support->GetSlowestRate(MFRATE_FORWARD, FALSE, &slowest), S_OK);
    EXPECT_EQ(support->GetFastestRate(MFRATE_FORWARD, FALSE, &fastest), S_OK);
    EXPECT_GT(slowest, 0.0f);
    // Forward play has no upper bound, so the largest float is reported.
    EXPECT_EQ(fastest, FLT_MAX);
    EXPECT_EQ(support->GetFastestRate(MFRATE_REVERSE, FALSE, &fastest), MF_E_REVERSE_UNSUPPORTED);

    // At twice the speed the presentation clock runs faster; the samples and their times are
    // those of the piece.
    ASSERT_EQ(control->SetRate(FALSE, 2.0f), S_OK);
    // Both variables start with values other than the expected ones, so a GetRate that left either
    // untouched would be noticed.
    BOOL thin = TRUE;
    float rate = 0.0f;
    EXPECT_EQ(control->GetRate(&thin, &rate), S_OK);
    EXPECT_EQ(rate, 2.0f);
    EXPECT_FALSE(thin);
    std::vector<std::uint8_t> data;
    for (;;) {
        DWORD flags = 0;
        LONGLONG time = 0;
        ComPtr<IMFSample> sample;
        // The reader was created without attributes, hence without a callback, and ReadSample
        // blocks until it has a result. No output type is set, so the final comparison also holds
        // the reader's default output to the render's format.
        ASSERT_EQ(reader->ReadSample(static_cast<DWORD>(MF_SOURCE_READER_FIRST_AUDIO_STREAM), 0,
                                     nullptr, &flags, &time, &sample),
                  S_OK);
        // Leaves before sample is used, since the read that reports the end of the stream delivers
        // none.
        if ((flags & MF_SOURCE_READERF_ENDOFSTREAM) != 0) {
            break;
        }
        ComPtr<IMFMediaBuffer> buffer;
        // Merges the sample's buffers into one, so a single Lock reaches all of its bytes.
        ASSERT_EQ(sample->ConvertToContiguousBuffer(&buffer), S_OK);
        BYTE* bytes = nullptr;
        DWORD length = 0;
        ASSERT_EQ(buffer->Lock(&bytes, nullptr, &length), S_OK);
        // Copies before Unlock, as the pointer is valid only while the buffer is locked.
        data.insert(data.end(), bytes, bytes + length);
        buffer->Unlock();
    }
    EXPECT_TRUE(data == WavData(ExpectedRender(c)));
}

}  // namespace
