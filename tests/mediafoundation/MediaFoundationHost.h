#pragma once
// The test program as a Media Foundation host: COM and MFStartup for its life, the luseamless:
// URL of a playlist, LuSeamless.ax registered in the program's Wine prefix, and what the Source
// Reader reads from a URL.

#define NO_DSHOW_STRSAFE
#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>
#include <mfreadwrite.h>
#include <wrl/client.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ReferenceTime.h"
#include "Regsvr32.h"
#include "RenderCases.h"

using Microsoft::WRL::ComPtr;

class MediaFoundationRun {
  public:
    MediaFoundationRun();
    ~MediaFoundationRun();
    MediaFoundationRun(const MediaFoundationRun&) = delete;
    MediaFoundationRun& operator=(const MediaFoundationRun&) = delete;

    HRESULT Started() const { return started; }

  private:
    HRESULT apartment;
    HRESULT started;
};

// LuSeamless.ax beside the test program.
std::wstring ModulePath();

// A file of the source tree (LUSEAMLESS_SOURCE_DIR) as a full Windows path, e.g.
// SourcePath(L"examples/demo/demo.xml").
std::wstring SourcePath(const std::wstring& relative);

// luseamless:///Z:/.../demo.xml?duration=..&fade=.. for a full Windows path; a duration of 0 and
// no fade leave the parameter out.
std::wstring PlaylistUrl(const std::wstring& path, REFERENCE_TIME duration = 0,
                         std::optional<REFERENCE_TIME> fade = std::nullopt);

// The thread's error information as a description; empty when there is none.
std::wstring ErrorDescription();

struct ReadSample {
    LONGLONG time = -1;
    LONGLONG duration = -1;
    bool discontinuity = false;
    std::size_t bytes = 0;
};

struct ReaderPiece {
    HRESULT opened = E_FAIL;  // MFCreateSourceReaderFromURL's answer
    HRESULT read = E_FAIL;    // S_OK once the stream ended without an error
    UINT64 duration = 0;      // MF_PD_DURATION
    UINT32 channels = 0;
    UINT32 sampleRate = 0;
    std::vector<std::uint8_t> data;
    std::vector<ReadSample> samples;
};

// Everything the Source Reader reads from url in the stream's media type of subtype, from start
// if given (SetCurrentPosition), which is set after `before` samples read from the beginning and
// forgotten.
ReaderPiece ReadPiece(const std::wstring& url, const GUID& subtype,
                      std::optional<REFERENCE_TIME> start = std::nullopt, int before = 0);

// A case of ReaderRenderCases.txt, with its lengths and start as the tool reads them.
struct ReaderCase : RenderCase {
    REFERENCE_TIME duration = 0;
    std::optional<REFERENCE_TIME> fade;
    std::optional<REFERENCE_TIME> start;
};
std::vector<ReaderCase> ReadReaderCases();

// The data chunk of a WAV file; empty when it has none.
std::vector<std::uint8_t> WavData(const std::wstring& path);
