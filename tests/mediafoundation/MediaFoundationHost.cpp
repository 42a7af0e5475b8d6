/*
 * Sets up COM and Media Foundation for the tests, builds the paths and URLs they open, and gathers
 * what comes out. ReadPiece is the centre: it opens a URL with a Source Reader, picks a native
 * type through ChooseType, may skip samples and seek, then lets Append collect the rest, with the
 * first failure kept in the piece. ReadReaderCases and WavData supply the cases and the expected
 * bytes to compare with.
 */
#include "MediaFoundationHost.h"

#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "FilterModule.h"
#include "PlaylistUri.h"
#include "Utf8Text.h"

// Members are initialised in the order of their declaration, so COM is up before MFStartup runs.
MediaFoundationRun::MediaFoundationRun()
    : apartment(CoInitializeEx(nullptr, COINIT_MULTITHREADED)),
      started(MFStartup(MF_VERSION, MFSTARTUP_LITE)) {}

// Undoes the two in reverse, and only what succeeded: CoUninitialize must balance every successful
// CoInitializeEx, S_FALSE included, but never a failed one.
MediaFoundationRun::~MediaFoundationRun() {
    if (SUCCEEDED(started)) {
        MFShutdown();
    }
    if (SUCCEEDED(apartment)) {
        CoUninitialize();
    }
}

std::wstring ModulePath() {
    return ProgramFolder() + L"LuSeamless.ax";
}

namespace {

// Turns each char into one wchar_t, which is right for ASCII text alone.
std::wstring Widen(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// Text that does not begin with a number counts as 0, as wcstod reads it.
REFERENCE_TIME Seconds(const std::wstring& text) {
    REFERENCE_TIME time = 0;
    SecondsToReferenceTime(std::wcstod(text.c_str(), nullptr), time);
    return time;
}

}  // namespace

std::wstring SourcePath(const std::wstring& relative) {
    const char* source = std::getenv("LUSEAMLESS_SOURCE_DIR");
    // With the variable unset the path begins with a slash and so resolves from the root of the
    // current drive.
    const std::wstring joined = Widen(source != nullptr ? source : "") + L"/" + relative;
    wchar_t full[MAX_PATH] = {};
    const DWORD length = GetFullPathNameW(joined.c_str(), MAX_PATH, full, nullptr);
    return std::wstring(full, length);
}

std::wstring PlaylistUrl(const std::wstring& path, REFERENCE_TIME duration,
                         std::optional<REFERENCE_TIME> fade) {
    // Reference time counts 100 ns units, the URI nanoseconds: 60 s is 600,000,000 units and
    // 60,000,000,000 ns. A fade of -1 stands for none, so that a fade of 0 can still be asked for.
    const std::uint64_t nanoseconds = duration > 0 ? duration * kNanosecondsPerUnit : 0;
    return Widen(FormatPlaylistUri(Utf8FromWide(path), nanoseconds,
                                   fade ? *fade * kNanosecondsPerUnit : -1));
}

std::wstring ErrorDescription() {
    ComPtr<IErrorInfo> info;
    BSTR description = nullptr;
    // GetErrorInfo answers S_FALSE, a success code, when there is no error object, hence the
    // comparison with S_OK. It also clears the thread's error, so a second call finds nothing.
    if (GetErrorInfo(0, &info) != S_OK || FAILED(info->GetDescription(&description))) {
        return L"";
    }
    std::wstring text = description != nullptr ? description : L"";
    SysFreeString(description);
    return text;
}

namespace {

constexpr DWORD kAudio = static_cast<DWORD>(MF_SOURCE_READER_FIRST_AUDIO_STREAM);

// Walks the native types until one has the subtype. Past the last type GetNativeMediaType fails,
// which ends the loop and becomes the answer for a subtype that is not offered.
HRESULT ChooseType(IMFSourceReader* reader, const GUID& subtype, ReaderPiece& piece) {
    for (DWORD index = 0;; ++index) {
        ComPtr<IMFMediaType> type;
        HRESULT hr = reader->GetNativeMediaType(kAudio, index, &type);
        if (FAILED(hr)) {
            return hr;
        }
        GUID offered = GUID_NULL;
        if (SUCCEEDED(type->GetGUID(MF_MT_SUBTYPE, &offered)) && IsEqualGUID(offered, subtype)) {
            type->GetUINT32(MF_MT_AUDIO_NUM_CHANNELS, &piece.channels);
            type->GetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, &piece.sampleRate);
            return reader->SetCurrentMediaType(kAudio, nullptr, type.Get());
        }
    }
}

// Adds the sample's bytes to the one run of data and an entry with their count, so that a sample
// can be found again by adding up the counts before it.
HRESULT Append(IMFSample* sample, ReaderPiece& piece, LONGLONG time) {
    ReadSample read;
    read.time = time;
    sample->GetSampleDuration(&read.duration);
    UINT32 discontinuity = FALSE;
    read.discontinuity =
        SUCCEEDED(sample->GetUINT32(MFSampleExtension_Discontinuity, &discontinuity)) &&
        discontinuity != FALSE;
    ComPtr<IMFMediaBuffer> buffer;
    HRESULT hr = sample->ConvertToContiguousBuffer(&buffer);
    BYTE* data = nullptr;
    DWORD length = 0;
    if (SUCCEEDED(hr)) {
        hr = buffer->Lock(&data, nullptr, &length);
    }
    if (SUCCEEDED(hr)) {
        piece.data.insert(piece.data.end(), data, data + length);
        buffer->Unlock();
    }
    read.bytes = length;
    piece.samples.push_back(read);
    return hr;
}

}  // namespace

ReaderPiece ReadPiece(const std::wstring& url, const GUID& subtype,
                      std::optional<REFERENCE_TIME> start, int before) {
    ReaderPiece piece;
    ComPtr<IMFSourceReader> reader;
    piece.opened = MFCreateSourceReaderFromURL(url.c_str(), nullptr, &reader);
    if (FAILED(piece.opened)) {
        return piece;
    }
    PROPVARIANT duration;
    PropVariantInit(&duration);
    if (SUCCEEDED(reader->GetPresentationAttribute(static_cast<DWORD>(MF_SOURCE_READER_MEDIASOURCE),
                                                   MF_PD_DURATION, &duration))) {
        // A VT_UI8 value owns no memory, so the PROPVARIANT needs no clearing.
        piece.duration = duration.uhVal.QuadPart;
    }
    // From here piece.read carries the state: once it holds a failure, the skipping, the seek and
    // the reading are all passed over.
    piece.read = ChooseType(reader.Get(), subtype, piece);
    for (int i = 0; i < before && SUCCEEDED(piece.read); ++i) {
        DWORD flags = 0;
        ComPtr<IMFSample> sample;
        piece.read = reader->ReadSample(kAudio, 0, nullptr, &flags, nullptr, &sample);
    }
    if (SUCCEEDED(piece.read) && start) {
        PROPVARIANT position;
        PropVariantInit(&position);
        // GUID_NULL as the time format means 100 ns units in a VT_I8.
        position.vt = VT_I8;
        position.hVal.QuadPart = *start;
        piece.read = reader->SetCurrentPosition(GUID_NULL, position);
    }
    while (SUCCEEDED(piece.read)) {
        DWORD flags = 0;
        LONGLONG time = 0;
        ComPtr<IMFSample> sample;
        piece.read = reader->ReadSample(kAudio, 0, nullptr, &flags, &time, &sample);
        // The reader can report a stream error in the flags while the call itself succeeds.
        if (SUCCEEDED(piece.read) && (flags & MF_SOURCE_READERF_ERROR) != 0) {
            piece.read = E_FAIL;
        }
        if (FAILED(piece.read) || (flags & MF_SOURCE_READERF_ENDOFSTREAM) != 0) {
            break;
        }
        // A successful read may bring no sample, as at a gap in the stream; reading goes on.
        if (sample != nullptr) {
            piece.read = Append(sample.Get(), piece, time);
        }
    }
    return piece;
}

std::vector<ReaderCase> ReadReaderCases() {
    std::vector<ReaderCase> cases;
    for (const RenderCase& read : ReadRenderCases(READER_RENDER_CASES)) {
        ReaderCase c;
        c.name = read.name;
        c.arguments = read.arguments;
        // Arguments go in pairs of option and value, and an option other than duration or fade
        // sets the start. A last argument without a partner is ignored.
        for (std::size_t i = 0; i + 1 < c.arguments.size(); i += 2) {
            const std::wstring& option = c.arguments[i];
            const REFERENCE_TIME value = Seconds(c.arguments[i + 1]);
            if (option == L"-d" || option == L"--duration") {
                c.duration = value;
            } else if (option == L"-f" || option == L"--fade") {
                c.fade = value;
            } else {
                c.start = value;
            }
        }
        cases.push_back(c);
    }
    return cases;
}

std::vector<std::uint8_t> WavData(const std::wstring& path) {
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    // RIFF header, then chunks of a tag and a little-endian length.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t length = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 |
                                     static_cast<std::uint32_t>(bytes[at + 7]) << 24;
        if (std::equal(bytes.begin() + at, bytes.begin() + at + 4, "data")) {
            // A length that runs past the end of the file is cut to the bytes there are.
            const std::size_t end = std::min<std::size_t>(bytes.size(), at + 8 + length);
            return std::vector<std::uint8_t>(bytes.begin() + at + 8, bytes.begin() + end);
        }
        // Chunks are padded to an even length: one of 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + length + (length & 1);
    }
    return {};
}
