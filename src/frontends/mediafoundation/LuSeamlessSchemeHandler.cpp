/*
 * Opens a playlist URL in one synchronous pass but reports it through Media Foundation's
 * asynchronous begin/end pattern. BeginCreateObject has the URL parsed and the source opened,
 * wraps the outcome in an async result and has the callback invoked; the caller then hands that
 * result to EndCreateObject, which unpacks it. The result carries a status and an object: the
 * source on success, or the error information, where there is some, on a refusal. The handler
 * itself keeps no state between the two calls.
 */
#include "LuSeamlessSchemeHandler.h"

#include <wrl/client.h>

#include <new>

#include "FailureReasons.h"
#include "LuSeamlessMediaSource.h"
#include "MediaFoundationCalls.h"
#include "Platform.h"
#include "PlaylistUri.h"
#include "SourceRefusal.h"
#include "Utf8Text.h"

using Microsoft::WRL::ComPtr;

namespace {

// The media source of url; its refusal as an error information object (also set as this
// thread's) and the code.
HRESULT OpenPlaylistUrl(const std::wstring& url, ComPtr<IUnknown>& opened) {
    PlaylistUri parsed;
    std::string why;
    const PlaylistUriFault fault = ReadPlaylistUri(Utf8FromWide(url), parsed, why);
    if (fault != PlaylistUriFault::None) {
        return Refuse(UriRefusal(fault), WideFromUtf8(why));
    }
    const std::wstring path = WideFromUtf8(PlaylistUriLocalPath(parsed.location));
    // An absent fade stays empty, which is distinct from a fade of 0, while an absent duration is
    // passed as 0. REFERENCE_TIME counts units of 100 nanoseconds, hence the divisions.
    std::optional<REFERENCE_TIME> fade;
    if (parsed.fade) {
        fade = *parsed.fade / kNanosecondsPerUnit;
    }
    StartResult started;
    HRESULT hr = S_OK;
    ComPtr<CLuSeamlessMediaSource> source = CLuSeamlessMediaSource::Open(
        path, static_cast<REFERENCE_TIME>(parsed.duration.value_or(0) / kNanosecondsPerUnit), fade,
        started, hr);
    // Tested before hr, because a failed start step has its own code and text to report. What
    // remains in hr is returned as it is, without a call to Refuse.
    if (started.failed != StartStep::None) {
        // The failure texts hold paths as the system's narrow text, in the ANSI code page.
        return Refuse(StartRefusal(started.failed),
                      platform::AnsiToWide(StartFailureText(platform::NarrowPath(path), started)));
    }
    if (FAILED(hr)) {
        return hr;
    }
    // The assignment takes a reference for the caller, so the source outlives the local pointer.
    opened = static_cast<IMFMediaSource*>(source.Get());
    return S_OK;
}

}  // namespace

CUnknown* CLuSeamlessSchemeHandler::CreateInstance(IUnknown* outer, HRESULT* result) {
    auto* handler = new (std::nothrow) CLuSeamlessSchemeHandler(outer);
    if (handler == nullptr) {
        *result = E_OUTOFMEMORY;
    }
    return handler;
}

HRESULT CLuSeamlessSchemeHandler::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (IsEqualIID(iid, __uuidof(IMFSchemeHandler))) {
        return GetInterface(static_cast<IMFSchemeHandler*>(this), object);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

STDMETHODIMP CLuSeamlessSchemeHandler::BeginCreateObject(LPCWSTR url, DWORD flags, IPropertyStore*,
                                                         IUnknown** cancelCookie,
                                                         IMFAsyncCallback* callback,
                                                         IUnknown* state) {
    if (cancelCookie != nullptr) {
        *cancelCookie = nullptr;
    }
    if (url == nullptr || callback == nullptr) {
        return E_POINTER;
    }
    // Only a media source can be made of a playlist.
    if ((flags & MF_RESOLUTION_MEDIASOURCE) == 0) {
        return MF_E_UNSUPPORTED_BYTESTREAM_TYPE;
    }
    // Every object the source is made of comes from there.
    if (MediaFoundation() == nullptr) {
        return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    }
    ComPtr<IUnknown> opened;
    const HRESULT status = OpenPlaylistUrl(url, opened);
    // A refusal travels with its error information, to be set again on the thread that ends
    // the creation.
    if (FAILED(status)) {
        ComPtr<IErrorInfo> info;
        // GetErrorInfo takes the information off the thread, so it is put back for whoever called
        // this method and also becomes the result's object.
        if (GetErrorInfo(0, &info) == S_OK) {
            SetErrorInfo(0, info.Get());
            opened = info;
        }
    }
    ComPtr<IMFAsyncResult> result;
    // From here on a refusal is not a failure of this call: it travels as the result's status, and
    // hr tells only whether the callback could be set going. The earlier returns happen without a
    // callback.
    HRESULT hr = MediaFoundation()->createAsyncResult(opened.Get(), callback, state, &result);
    if (SUCCEEDED(hr)) {
        hr = result->SetStatus(status);
    }
    if (SUCCEEDED(hr)) {
        hr = MediaFoundation()->invokeCallback(result.Get());
    }
    return hr;
}

STDMETHODIMP CLuSeamlessSchemeHandler::EndCreateObject(IMFAsyncResult* result,
                                                       MF_OBJECT_TYPE* objectType,
                                                       IUnknown** object) {
    if (result == nullptr || objectType == nullptr || object == nullptr) {
        return E_POINTER;
    }
    *objectType = MF_OBJECT_INVALID;
    *object = nullptr;
    ComPtr<IUnknown> made;
    // The status decides first: a refusal without error information leaves the result with no
    // object, and GetObject's failure must not replace the refusal's own code.
    const HRESULT status = result->GetStatus();
    const HRESULT hr = result->GetObject(&made);
    if (FAILED(status)) {
        ComPtr<IErrorInfo> info;
        if (SUCCEEDED(hr) && SUCCEEDED(made.As(&info))) {
            SetErrorInfo(0, info.Get());
        }
        return status;
    }
    if (FAILED(hr)) {
        return hr;
    }
    *objectType = MF_OBJECT_MEDIASOURCE;
    *object = made.Detach();
    return S_OK;
}

STDMETHODIMP CLuSeamlessSchemeHandler::CancelObjectCreation(IUnknown*) {
    return E_NOTIMPL;
}
