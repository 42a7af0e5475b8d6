#pragma once
// The LuSeamless playlists in Media Foundation, for host programs: the scheme handler that opens
// luseamless: URLs, and the failures with which it refuses one.
//
//   luseamless:///C:/Music/calm.xml?duration=60&fade=5
//
// The path is percent-encoded (%20 for a space), the lengths are in seconds: duration 0 or none
// keeps the playlist's DefaultDuration, fade 0 switches the fade-out off and none keeps its
// DefaultFadingDuration. regsvr32 LuSeamless.ax registers the handler for the scheme, so that
// MFCreateSourceReaderFromURL and IMFSourceResolver open these URLs like any other.
//
// A refusal comes back as one of the HRESULTs below from the call that opens the URL; the
// sentence that says why (naming the parameter, the file or the element) is set as the calling
// thread's error information (GetErrorInfo, IErrorInfo::GetDescription) where the handler runs
// on that thread.
//
// The GUID is declared with DEFINE_GUID: exactly one source file of a host defines it by
// including <initguid.h> before this header.

#include <unknwn.h>
#include <winerror.h>

// {5786C00A-8DCE-49E6-B8A4-A7E76C0C0922}: the scheme handler (IMFSchemeHandler) for luseamless:.
DEFINE_GUID(CLSID_LuSeamlessSchemeHandler, 0x5786c00a, 0x8dce, 0x49e6, 0xb8, 0xa4, 0xa7, 0xe7, 0x6c,
            0x0c, 0x09, 0x22);

// The URL is not a local luseamless: URL naming a file (another scheme, a host, a fragment, a
// bad percent escape, no path).
constexpr HRESULT LUSEAMLESS_E_URL_FORM = static_cast<HRESULT>(0x80040A01);
// A parameter other than duration and fade, one given twice, or a value that is no length in
// seconds.
constexpr HRESULT LUSEAMLESS_E_URL_PARAMETER = static_cast<HRESULT>(0x80040A02);
// rbdec.dll is missing beside LuSeamless.ax, or cannot be used.
constexpr HRESULT LUSEAMLESS_E_DECODER_LIBRARY = static_cast<HRESULT>(0x80040A03);
// The playlist file cannot be read.
constexpr HRESULT LUSEAMLESS_E_PLAYLIST_UNREADABLE = static_cast<HRESULT>(0x80040A04);
// The playlist is not one that can be played (not well-formed, missing elements, bad values).
constexpr HRESULT LUSEAMLESS_E_PLAYLIST_REFUSED = static_cast<HRESULT>(0x80040A05);
// A sample file has no name, or the first one cannot be played.
constexpr HRESULT LUSEAMLESS_E_SAMPLE_FILE = static_cast<HRESULT>(0x80040A06);
// The playlist's sequences cannot fill the requested length.
constexpr HRESULT LUSEAMLESS_E_LENGTH_NOT_COVERED = static_cast<HRESULT>(0x80040A07);
// The intro's first frame declares no channel count or sample rate: there is no audio format.
constexpr HRESULT LUSEAMLESS_E_NO_STREAM_FORMAT = static_cast<HRESULT>(0x80040A08);
