/*
 * Copies the chosen MetaInfo entries of a playlist into a map of wide strings and serves them
 * through a read-only IMFMetadata object. MakePlaylistMetadata filters and converts the entries
 * once, so the object does not depend on the document afterwards. Each answer is a fresh copy in
 * COM task memory that belongs to the caller; single values go through TaskString and lists
 * through StringVector.
 */
#include "PlaylistMetadata.h"

#include <algorithm>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "Platform.h"
#include "Unknown.h"
#include "Utf8Text.h"

namespace {

// The MetaInfo entries shown, under the names Windows gives them.
const char* const kPropertyNames[] = {"Title", "Author"};

// Document text is UTF-8, as XML is unless it says otherwise; other bytes are read in the ANSI
// code page, as the engine reads the document's file names.
std::wstring WideText(const std::string& text) {
    // An empty conversion is taken to mean that the bytes are not UTF-8, which sends the text to
    // the ANSI reading.
    std::wstring wide = WideFromUtf8(text);
    return wide.empty() ? platform::AnsiToWide(text) : wide;
}

// A copy for the caller, who frees it with CoTaskMemFree.
LPWSTR TaskString(const std::wstring& text) {
    // The terminating null is counted and copied too: "Title" takes 5 + 1 characters of 2 bytes,
    // 12 bytes in all.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (copy != nullptr) {
        std::copy(text.c_str(), text.c_str() + text.size() + 1, copy);
    }
    return copy;
}

// A vector of strings for the caller, who frees it with PropVariantClear.
HRESULT StringVector(const std::vector<std::wstring>& texts, PROPVARIANT* value) {
    PropVariantInit(value);
    const ULONG count = static_cast<ULONG>(texts.size());
    // One slot more than needed keeps the allocation above zero bytes when there are no texts, so
    // null means only that memory ran out.
    auto* elements = static_cast<LPWSTR*>(CoTaskMemAlloc(sizeof(LPWSTR) * (count + 1)));
    if (elements == nullptr) {
        return E_OUTOFMEMORY;
    }
    value->vt = VT_VECTOR | VT_LPWSTR;
    value->calpwstr.cElems = 0;
    value->calpwstr.pElems = elements;
    // cElems grows only after a string is stored, so at any moment it counts the valid elements.
    // If the third copy fails, it is 2, and PropVariantClear frees those two strings and the array
    // without touching unset slots.
    for (const std::wstring& text : texts) {
        elements[value->calpwstr.cElems] = TaskString(text);
        if (elements[value->calpwstr.cElems] == nullptr) {
            PropVariantClear(value);
            return E_OUTOFMEMORY;
        }
        ++value->calpwstr.cElems;
    }
    return S_OK;
}

// The entries are fixed at construction and there is no setter that changes them, so the reading
// methods need no lock.
class CPlaylistMetadata : public CUnknown, public IMFMetadata {
  public:
    explicit CPlaylistMetadata(std::map<std::wstring, std::wstring> entries)
        : CUnknown(nullptr), properties(std::move(entries)) {}

    DELEGATING_IUNKNOWN

    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (IsEqualIID(iid, IID_IMFMetadata)) {
            return GetInterface(static_cast<IMFMetadata*>(this), object);
        }
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }

    // One set of values, in no particular language.
    STDMETHODIMP SetLanguage(LPCWSTR) override { return S_OK; }
    STDMETHODIMP GetLanguage(LPWSTR* language) override {
        if (language == nullptr) {
            return E_POINTER;
        }
        *language = TaskString(L"");
        return *language != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP GetAllLanguages(PROPVARIANT* languages) override {
        if (languages == nullptr) {
            return E_POINTER;
        }
        return StringVector({}, languages);
    }

    STDMETHODIMP SetProperty(LPCWSTR, const PROPVARIANT*) override { return E_ACCESSDENIED; }
    STDMETHODIMP DeleteProperty(LPCWSTR) override { return E_ACCESSDENIED; }

    STDMETHODIMP GetProperty(LPCWSTR name, PROPVARIANT* value) override {
        if (name == nullptr || value == nullptr) {
            return E_POINTER;
        }
        // The value stays VT_EMPTY until its string exists, so a caller may clear it after a
        // failure as well. Names are matched exactly, including case.
        PropVariantInit(value);
        const auto entry = properties.find(name);
        if (entry == properties.end()) {
            return MF_E_PROPERTY_NOT_FOUND;
        }
        value->pwszVal = TaskString(entry->second);
        if (value->pwszVal == nullptr) {
            return E_OUTOFMEMORY;
        }
        value->vt = VT_LPWSTR;
        return S_OK;
    }

    STDMETHODIMP GetAllPropertyNames(PROPVARIANT* names) override {
        if (names == nullptr) {
            return E_POINTER;
        }
        // Lists just the entries that were kept, in the map's order: "Author" comes before
        // "Title".
        std::vector<std::wstring> list;
        for (const auto& [name, text] : properties) {
            list.push_back(name);
        }
        return StringVector(list, names);
    }

  private:
    const std::map<std::wstring, std::wstring> properties;
};

}  // namespace

HRESULT MakePlaylistMetadata(const ScalableAudioDocument& document, IMFMetadata** metadata) {
    std::map<std::wstring, std::wstring> entries;
    for (const char* name : kPropertyNames) {
        const auto entry = document.MetaInfoTable.find(name);
        // An entry that is missing or empty is left out, so asking for it gives
        // MF_E_PROPERTY_NOT_FOUND rather than an empty string.
        if (entry != document.MetaInfoTable.end() && !entry->second.empty()) {
            entries[WideText(name)] = WideText(entry->second);
        }
    }
    auto* made = new (std::nothrow) CPlaylistMetadata(std::move(entries));
    if (made == nullptr) {
        return E_OUTOFMEMORY;
    }
    // This reference holds the object during the query and is released after it, so that the
    // object then lives by the reference the query took for the caller.
    made->NonDelegatingAddRef();
    const HRESULT hr =
        made->NonDelegatingQueryInterface(IID_IMFMetadata, reinterpret_cast<void**>(metadata));
    made->NonDelegatingRelease();
    return hr;
}
