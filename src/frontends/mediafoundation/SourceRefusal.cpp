/*
 * Maps the faults of URL reading and the failed steps of starting to the module's HRESULTs, and
 * attaches a sentence to such a code through COM's per-thread error information.
 */
#include "SourceRefusal.h"

#include <oleauto.h>
#include <wrl/client.h>

#include "LuSeamlessMediaFoundation.h"

// Meant for an actual fault: everything except Parameter, even None, gives the code for the URL's
// form.
HRESULT UriRefusal(PlaylistUriFault fault) {
    return fault == PlaylistUriFault::Parameter ? LUSEAMLESS_E_URL_PARAMETER
                                                : LUSEAMLESS_E_URL_FORM;
}

HRESULT StartRefusal(StartStep step) {
    switch (step) {
        case StartStep::None:
            break;
        case StartStep::DecoderLibrary:
            return LUSEAMLESS_E_DECODER_LIBRARY;
        case StartStep::PlaylistUnreadable:
            return LUSEAMLESS_E_PLAYLIST_UNREADABLE;
        case StartStep::PlaylistRefused:
            return LUSEAMLESS_E_PLAYLIST_REFUSED;
        case StartStep::SampleFile:
            return LUSEAMLESS_E_SAMPLE_FILE;
        case StartStep::LengthNotCovered:
            return LUSEAMLESS_E_LENGTH_NOT_COVERED;
        case StartStep::NoStreamFormat:
            return LUSEAMLESS_E_NO_STREAM_FORMAT;
    }
    return S_OK;
}

HRESULT Refuse(HRESULT hr, const std::wstring& why) {
    Microsoft::WRL::ComPtr<ICreateErrorInfo> created;
    Microsoft::WRL::ComPtr<IErrorInfo> info;
    const std::wstring& description = why;
    // Setting the text is best effort: if a step fails, the thread's error information is left as
    // it was and the caller still gets hr.
    if (SUCCEEDED(CreateErrorInfo(&created)) &&
        SUCCEEDED(created->SetGUID(__uuidof(IMFSchemeHandler))) &&
        SUCCEEDED(created->SetSource(const_cast<LPOLESTR>(L"LuSeamless"))) &&
        SUCCEEDED(created->SetDescription(const_cast<LPOLESTR>(description.c_str()))) &&
        SUCCEEDED(created.As(&info))) {
        SetErrorInfo(0, info.Get());
    }
    return hr;
}
