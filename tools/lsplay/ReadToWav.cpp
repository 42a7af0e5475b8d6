// What a host does to read a playlist with Media Foundation: open its luseamless: URL with the
// Source Reader, choose the 16-bit PCM of the stream's media types, optionally set a start
// position, and read sample after sample to the end of the stream.
#include "ReadToWav.h"

#include <mfapi.h>
#include <mfidl.h>
#include <mfreadwrite.h>
#include <wrl/client.h>

#include <cstdio>
#include <string>

#include "ComFailure.h"
#include "FullPath.h"
#include "PlaylistUri.h"
#include "ReferenceTime.h"
#include "Utf8Text.h"
#include "WavFile.h"

using Microsoft::WRL::ComPtr;

namespace {

constexpr DWORD kAudio = static_cast<DWORD>(MF_SOURCE_READER_FIRST_AUDIO_STREAM);

// MFStartup and MFShutdown around the reading.
class MediaFoundationRun {
  public:
    MediaFoundationRun() { Check(MFStartup(MF_VERSION, MFSTARTUP_LITE), L"MFStartup"); }
    ~MediaFoundationRun() { MFShutdown(); }
    MediaFoundationRun(const MediaFoundationRun&) = delete;
    MediaFoundationRun& operator=(const MediaFoundationRun&) = delete;
};

// luseamless:///C:/Music/demo.xml?duration=60&fade=5 for the options' playlist and lengths.
std::wstring PlaylistUrl(const Options& options) {
    const std::uint64_t duration =
        options.duration && *options.duration > 0 ? *options.duration * kNanosecondsPerUnit : 0;
    const std::int64_t fade = options.fade ? *options.fade * kNanosecondsPerUnit : -1;
    const std::string url =
        FormatPlaylistUri(Utf8FromWide(FullPath(options.playlist)), duration, fade);
    return std::wstring(url.begin(), url.end());  // ASCII: everything else is percent-encoded
}

// The scheme handler says why it refuses a URL in the thread's error information.
std::wstring Reason() {
    ComPtr<IErrorInfo> info;
    BSTR description = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || FAILED(info->GetDescription(&description))) {
        return L"";
    }
    std::wstring reason = description != nullptr ? description : L"";
    SysFreeString(description);
    return reason;
}

ComPtr<IMFSourceReader> OpenReader(const std::wstring& url) {
    ComPtr<IMFSourceReader> reader;
    const HRESULT hr = MFCreateSourceReaderFromURL(url.c_str(), nullptr, &reader);
    if (FAILED(hr)) {
        const std::wstring reason = Reason();
        throw Failure{L"opening " + url + L" failed: " + DescribeHresult(hr) +
                      (reason.empty() ? L"" : L": " + reason)};
    }
    return reader;
}

// Picks the stream's 16-bit PCM type, the filter's; gives its channels and rate.
void ChoosePcm16(IMFSourceReader* reader, UINT32& channels, UINT32& sampleRate) {
    for (DWORD index = 0;; ++index) {
        ComPtr<IMFMediaType> type;
        Check(reader->GetNativeMediaType(kAudio, index, &type), L"finding 16-bit PCM");
        GUID subtype = GUID_NULL;
        UINT32 bits = 0;
        if (SUCCEEDED(type->GetGUID(MF_MT_SUBTYPE, &subtype)) &&
            IsEqualGUID(subtype, MFAudioFormat_PCM) &&
            SUCCEEDED(type->GetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, &bits)) && bits == 16) {
            Check(reader->SetCurrentMediaType(kAudio, nullptr, type.Get()), L"SetCurrentMediaType");
            Check(type->GetUINT32(MF_MT_AUDIO_NUM_CHANNELS, &channels), L"reading the channels");
            Check(type->GetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, &sampleRate),
                  L"reading the sample rate");
            return;
        }
    }
}

// A start position: the file holds the piece from there. A start at or past the end is refused,
// as the filter refuses it.
void Seek(IMFSourceReader* reader, REFERENCE_TIME start) {
    wchar_t at[48];
    std::swprintf(at, 48, L"seeking to %.3f s", ReferenceTimeToSeconds(start));
    PROPVARIANT duration;
    PropVariantInit(&duration);
    Check(reader->GetPresentationAttribute(static_cast<DWORD>(MF_SOURCE_READER_MEDIASOURCE),
                                           MF_PD_DURATION, &duration),
          L"reading the duration");
    if (start >= static_cast<REFERENCE_TIME>(duration.uhVal.QuadPart)) {
        wchar_t length[48];
        std::swprintf(length, 48, L"%.3f s", ReferenceTimeToSeconds(duration.uhVal.QuadPart));
        throw Failure{std::wstring(at) + L" failed: the piece lasts " + length};
    }
    PROPVARIANT position;
    PropVariantInit(&position);
    position.vt = VT_I8;
    position.hVal.QuadPart = start;
    Check(reader->SetCurrentPosition(GUID_NULL, position), at);
}

void AppendSample(IMFSample* sample, WavFile& wav) {
    ComPtr<IMFMediaBuffer> buffer;
    Check(sample->ConvertToContiguousBuffer(&buffer), L"reading a sample");
    BYTE* data = nullptr;
    DWORD length = 0;
    Check(buffer->Lock(&data, nullptr, &length), L"reading a sample");
    wav.Append(data, length);
    buffer->Unlock();
}

}  // namespace

void ReadToWav(const Options& options) {
    const MediaFoundationRun run;
    // The handler registered for luseamless: (regsvr32 LuSeamless.ax) opens the URL.
    ComPtr<IMFSourceReader> reader = OpenReader(PlaylistUrl(options));
    UINT32 channels = 0;
    UINT32 sampleRate = 0;
    ChoosePcm16(reader.Get(), channels, sampleRate);
    if (options.start) {
        Seek(reader.Get(), *options.start);
    }
    WavFile wav(options.output, static_cast<WORD>(channels), sampleRate);
    for (;;) {
        DWORD flags = 0;
        LONGLONG time = 0;
        ComPtr<IMFSample> sample;
        Check(reader->ReadSample(kAudio, 0, nullptr, &flags, &time, &sample), L"playback");
        if ((flags & MF_SOURCE_READERF_ERROR) != 0) {
            throw Failure{L"playback failed"};
        }
        if ((flags & MF_SOURCE_READERF_ENDOFSTREAM) != 0) {
            break;
        }
        if (sample != nullptr) {
            AppendSample(sample.Get(), wav);
        }
    }
    wav.Finish();
}
