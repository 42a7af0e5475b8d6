/*
 * Copies one key under HKEY_CLASSES_ROOT into a plain struct that tests can compare, and creates
 * the filter by its class identifier to show that the registration leads to the right object.
 */
#include "RegistrationProbe.h"

const wchar_t kClassKey[] = L"CLSID\\{D457BFFE-DDD2-417E-872D-C9C9F80F43EA}";
const wchar_t kFilterName[] = L"Quor Hovu File Source Filter";

namespace {

std::wstring ValueText(DWORD type, const wchar_t* data) {
    if (type == REG_SZ) {
        return data;
    }
    if (type == REG_DWORD) {
        // The buffer is typed as text but holds the number's four bytes here, so a stored 1 gives
        // "dword:1".
        return L"dword:" + std::to_wstring(*reinterpret_cast<const DWORD*>(data));
    }
    return L"<type " + std::to_wstring(type) + L">";
}

}  // namespace

ClassesKey ReadClassesKey(const std::wstring& path) {
    ClassesKey contents;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        // A key that cannot be opened for reading looks like an absent one: exists stays false.
        return contents;
    }
    contents.exists = true;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256] = {};
        // RegEnumValueW overwrites both lengths with what it found, so each pass starts again from
        // the full sizes.
        DWORD nameLength = 256;
        wchar_t data[1024] = {};
        DWORD bytes = sizeof(data) - sizeof(wchar_t);  // room for a NUL the data may lack
        DWORD type = 0;
        const LONG status = RegEnumValueW(key, i, name, &nameLength, nullptr, &type,
                                          reinterpret_cast<BYTE*>(data), &bytes);
        if (status == ERROR_NO_MORE_ITEMS) {
            break;
        }
        // A value that does not fit, such as one with over 2046 bytes of data, still gets an
        // entry, and the walk goes on.
        if (status != ERROR_SUCCESS) {
            contents.values[name] = L"<unreadable>";
        } else {
            contents.values[name] = ValueText(type, data);
        }
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[256] = {};
        DWORD nameLength = 256;
        if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        contents.subkeys.push_back(name);
    }
    RegCloseKey(key);
    return contents;
}

HRESULT CreateByClass() {
    ComPtr<IBaseFilter> filter;
    HRESULT hr = CoCreateInstance(CLSID_LuSeamless, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                  reinterpret_cast<void**>(filter.GetAddressOf()));
    if (FAILED(hr)) {
        return hr;
    }
    CLSID clsid = {};
    // Creation alone does not prove which class answered, so the object is asked for its own
    // identifier.
    if (FAILED(filter->GetClassID(&clsid)) || !IsEqualCLSID(clsid, CLSID_LuSeamless)) {
        return E_UNEXPECTED;
    }
    return hr;
}
