/*
 * Writes or removes two sets of records for the classes in g_Templates: the COM server keys under
 * HKEY_CLASSES_ROOT and the filter records held by the filter mapper. AMovieDllRegisterServer2
 * drives both, keys first when registering and last when removing. Mapper work goes through
 * UpdateFilterMapper, which picks a mapper interface, and UpdateFilters, whose template parameter
 * selects the matching UpdateFilter overload. The steps pass an HRESULT along and stop at the
 * first failure; what was written before it stays.
 */
#include "Registration.h"

#include <string>

#include "ClassFactory.h"

HINSTANCE g_hInst = nullptr;

namespace {

// "File not found" is no failure: the registry and the mappers answer so when there was nothing
// to remove.
HRESULT IgnoreNotFound(HRESULT hr) {
    return hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ? S_OK : hr;
}

HRESULT LastError() {
    return HRESULT_FROM_WIN32(GetLastError());
}

std::wstring ClassKey(const CLSID& clsid) {
    // A GUID in braces takes 38 characters, 39 with the terminator.
    wchar_t text[40] = {};
    StringFromGUID2(clsid, text, 40);
    return std::wstring(L"CLSID\\") + text;
}

HRESULT SetString(HKEY key, const wchar_t* name, const std::wstring& value) {
    // REG_SZ sizes are in bytes and include the terminator: a value of 3 characters gives (3 + 1)
    // * 2 = 8.
    const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    LONG status =
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes);
    return HRESULT_FROM_WIN32(status);
}

HRESULT CreateKey(HKEY parent, const std::wstring& path, HKEY* key) {
    return HRESULT_FROM_WIN32(
        RegCreateKeyExW(parent, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, key, nullptr));
}

HRESULT RegisterServer(const CFactoryTemplate& entry, const std::wstring& modulePath) {
    HKEY classKey = nullptr;
    HRESULT hr = CreateKey(HKEY_CLASSES_ROOT, ClassKey(*entry.m_ClsID), &classKey);
    if (FAILED(hr)) {
        return hr;
    }
    hr = SetString(classKey, nullptr, entry.m_Name);
    HKEY serverKey = nullptr;
    if (SUCCEEDED(hr)) {
        hr = CreateKey(classKey, L"InprocServer32", &serverKey);
    }
    // The server key is open only if every step so far succeeded, so it is closed in here, while
    // the class key is closed below on success and failure alike.
    if (SUCCEEDED(hr)) {
        hr = SetString(serverKey, nullptr, modulePath);
        if (SUCCEEDED(hr)) {
            hr = SetString(serverKey, L"ThreadingModel", L"Both");
        }
        RegCloseKey(serverKey);
    }
    RegCloseKey(classKey);
    return hr;
}

HRESULT UnregisterServer(const CFactoryTemplate& entry) {
    // Deletes the subkeys too, InprocServer32 among them.
    LONG status = RegDeleteTreeW(HKEY_CLASSES_ROOT, ClassKey(*entry.m_ClsID).c_str());
    return IgnoreNotFound(HRESULT_FROM_WIN32(status));
}

HRESULT UpdateFilter(IFilterMapper2* mapper, const AMOVIESETUP_FILTER& setup, BOOL registering) {
    // An existing record is dropped even when registering, so a second registration replaces it.
    HRESULT hr = IgnoreNotFound(mapper->UnregisterFilter(nullptr, nullptr, *setup.clsID));
    if (FAILED(hr) || !registering) {
        return hr;
    }
    REGFILTER2 filter = {};
    // Version 1 selects the REGFILTERPINS form of the pin list, which is what lpPin points to.
    filter.dwVersion = 1;
    filter.dwMerit = setup.dwMerit;
    filter.cPins = setup.nPins;
    filter.rgPins = setup.lpPin;
    return IgnoreNotFound(
        mapper->RegisterFilter(*setup.clsID, setup.strName, nullptr, nullptr, nullptr, &filter));
}

// The older mapper takes the filter, each pin and each pin's media type in calls of their own.
HRESULT UpdateFilter(IFilterMapper* mapper, const AMOVIESETUP_FILTER& setup, BOOL registering) {
    const CLSID& clsid = *setup.clsID;
    HRESULT hr = IgnoreNotFound(mapper->UnregisterFilter(clsid));
    if (FAILED(hr) || !registering) {
        return hr;
    }
    hr = IgnoreNotFound(mapper->RegisterFilter(clsid, setup.strName, setup.dwMerit));
    // Pins follow the filter and types follow their pin, since each call names the record before
    // it. The class pointers of pins and types are dereferenced, so setup data must not leave them
    // null.
    for (UINT p = 0; p < setup.nPins && SUCCEEDED(hr); ++p) {
        const AMOVIESETUP_PIN& pin = setup.lpPin[p];
        hr = IgnoreNotFound(mapper->RegisterPin(clsid, pin.strName, pin.bRendered, pin.bOutput,
                                                pin.bZero, pin.bMany, *pin.clsConnectsToFilter,
                                                pin.strConnectsToPin));
        for (UINT t = 0; t < pin.nMediaTypes && SUCCEEDED(hr); ++t) {
            const AMOVIESETUP_MEDIATYPE& type = pin.lpMediaType[t];
            hr = IgnoreNotFound(mapper->RegisterPinType(clsid, pin.strName, *type.clsMajorType,
                                                        *type.clsMinorType));
        }
    }
    return hr;
}

// Removes every filter record of g_Templates from the mapper, then writes them again when
// registering; the first failure ends the work.
template <typename Mapper>
HRESULT UpdateFilters(Mapper* mapper, BOOL registering) {
    HRESULT hr = S_OK;
    for (int i = 0; i < g_cTemplates && SUCCEEDED(hr); ++i) {
        const AMOVIESETUP_FILTER* setup = g_Templates[i].m_pAMovieSetup_Filter;
        // A class without setup data is registered as a COM server only and gets no mapper record.
        if (setup != nullptr) {
            hr = UpdateFilter(mapper, *setup, registering);
        }
    }
    return hr;
}

// Through IFilterMapper2, or the older IFilterMapper where that cannot be created.
HRESULT UpdateFilterMapper(BOOL registering) {
    IFilterMapper2* mapper2 = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IFilterMapper2, reinterpret_cast<void**>(&mapper2)))) {
        // A failure from here on is returned; the older mapper is tried only when this one cannot
        // be created.
        HRESULT hr = UpdateFilters(mapper2, registering);
        mapper2->Release();
        return hr;
    }
    IFilterMapper* mapper = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_FilterMapper, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IFilterMapper, reinterpret_cast<void**>(&mapper));
    if (FAILED(hr)) {
        return hr;
    }
    hr = UpdateFilters(mapper, registering);
    mapper->Release();
    return hr;
}

}  // namespace

HRESULT AMovieDllRegisterServer2(BOOL registering) {
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(g_hInst, path, MAX_PATH);
    if (length == 0) {
        return LastError();
    }
    // A path that does not fit is cut off and the returned length equals the buffer size;
    // registering it would point COM at a wrong file.
    if (length >= MAX_PATH) {
        return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    }
    const std::wstring modulePath(path, length);

    HRESULT hr = S_OK;
    if (registering) {
        for (int i = 0; i < g_cTemplates && SUCCEEDED(hr); ++i) {
            hr = RegisterServer(g_Templates[i], modulePath);
        }
        if (FAILED(hr)) {
            return hr;
        }
    }

    // S_FALSE, for a thread already initialised, also succeeds and needs its CoUninitialize. After
    // a failure, such as a thread set to another concurrency model, there is nothing to undo, and
    // the mapper is still tried.
    HRESULT initialised = CoInitialize(nullptr);
    hr = UpdateFilterMapper(registering);
    if (SUCCEEDED(initialised)) {
        CoUninitialize();
    }

    // The server keys go only once the mapper records are gone; a failure there leaves them in
    // place.
    if (SUCCEEDED(hr) && !registering) {
        for (int i = 0; i < g_cTemplates && SUCCEEDED(hr); ++i) {
            hr = UnregisterServer(g_Templates[i]);
        }
    }
    return hr;
}
