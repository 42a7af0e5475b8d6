/*
 * Turns an HRESULT into readable text and a failed one into an exception. The symbolic name comes
 * from a fixed table and the meaning from Windows; the two lookups are independent, and whichever
 * succeeds is added behind the hexadecimal code. Check builds its message this way, so callers can
 * wrap one call after another and leave the reporting to whoever catches Failure.
 */
#include "ComFailure.h"

#include <mferror.h>
#include <vfwmsgs.h>

#include <cwchar>

#include "LuSeamlessMediaFoundation.h"

namespace {

struct NamedResult {
    HRESULT hr;
    const wchar_t* name;
};

// The # operator takes the code's spelling before macro expansion, so NAMED(E_FAIL) yields {
// E_FAIL, L"E_FAIL" } with the name, not the number, as text.
#define NAMED(code) \
    { code, L## #code }
const NamedResult kNames[] = {
    NAMED(E_FAIL),
    NAMED(E_POINTER),
    NAMED(E_OUTOFMEMORY),
    NAMED(E_INVALIDARG),
    NAMED(E_NOINTERFACE),
    NAMED(E_NOTIMPL),
    NAMED(E_UNEXPECTED),
    NAMED(E_ABORT),
    NAMED(E_ACCESSDENIED),
    NAMED(REGDB_E_CLASSNOTREG),
    NAMED(CLASS_E_CLASSNOTAVAILABLE),
    NAMED(CO_E_NOTINITIALIZED),
    NAMED(VFW_E_ALREADY_CONNECTED),
    NAMED(VFW_E_NOT_CONNECTED),
    NAMED(VFW_E_NO_ACCEPTABLE_TYPES),
    NAMED(VFW_E_CANNOT_CONNECT),
    NAMED(VFW_E_TYPE_NOT_ACCEPTED),
    NAMED(VFW_E_NOT_IN_GRAPH),
    NAMED(VFW_E_WRONG_STATE),
    NAMED(VFW_E_NOT_STOPPED),
    NAMED(VFW_E_NO_ALLOCATOR),
    NAMED(MF_E_SHUTDOWN),
    NAMED(MF_E_INVALIDREQUEST),
    NAMED(MF_E_UNSUPPORTED_SCHEME),
    NAMED(LUSEAMLESS_E_URL_FORM),
    NAMED(LUSEAMLESS_E_URL_PARAMETER),
    NAMED(LUSEAMLESS_E_DECODER_LIBRARY),
    NAMED(LUSEAMLESS_E_PLAYLIST_UNREADABLE),
    NAMED(LUSEAMLESS_E_PLAYLIST_REFUSED),
    NAMED(LUSEAMLESS_E_SAMPLE_FILE),
    NAMED(LUSEAMLESS_E_LENGTH_NOT_COVERED),
    NAMED(LUSEAMLESS_E_NO_STREAM_FORMAT),
};
#undef NAMED

// Gives a string literal that nobody frees, or null when the table lacks hr.
const wchar_t* Name(HRESULT hr) {
    for (const NamedResult& named : kNames) {
        if (named.hr == hr) {
            return named.name;
        }
    }
    return nullptr;
}

// The system's text for hr, without its line end; empty when it has none.
std::wstring Meaning(HRESULT hr) {
    // With ALLOCATE_BUFFER, Windows allocates the text and stores its address here, hence the cast
    // of &text and the LocalFree. IGNORE_INSERTS is needed because no arguments are passed for
    // placeholders such as %1.
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // When there is no message, text is still null and length is 0, which gives an empty string;
    // LocalFree accepts null.
    std::wstring meaning(text != nullptr ? text : L"", length);
    LocalFree(text);
    // Final full stops go too, as the text ends up inside parentheses.
    while (!meaning.empty() && (meaning.back() == L'\n' || meaning.back() == L'\r' ||
                                meaning.back() == L' ' || meaning.back() == L'.')) {
        meaning.pop_back();
    }
    return meaning;
}

}  // namespace

std::wstring DescribeHresult(HRESULT hr) {
    wchar_t code[16];
    std::swprintf(code, 16, L"0x%08lX", static_cast<unsigned long>(hr));
    const wchar_t* name = Name(hr);
    const std::wstring meaning = Meaning(hr);
    std::wstring described = code;
    if (name != nullptr && !meaning.empty()) {
        described += L" (" + std::wstring(name) + L": " + meaning + L")";
    } else if (name != nullptr || !meaning.empty()) {
        described += L" (" + (name != nullptr ? std::wstring(name) : meaning) + L")";
    }
    return described;
}

void Check(HRESULT hr, const std::wstring& what) {
    // FAILED looks at the sign bit only, so success codes other than S_OK, such as S_FALSE, pass
    // without an exception.
    if (FAILED(hr)) {
        throw Failure{what + L" failed: " + DescribeHresult(hr)};
    }
}
