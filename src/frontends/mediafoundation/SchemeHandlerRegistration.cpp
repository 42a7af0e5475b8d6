/*
 * Adds and removes one registry value, named by the handler's class identifier, under the scheme's
 * key in HKEY_LOCAL_MACHINE. Both directions build the key path and value name with the same two
 * helpers, so removal finds what registration wrote. Registry errors, such as denied access, come
 * back as HRESULTs.
 */
#include "SchemeHandlerRegistration.h"

#include <string>

#include "LuSeamlessMediaFoundation.h"
#include "PlaylistUri.h"

namespace {

const wchar_t kDescription[] = L"LuSeamless playlists";

std::wstring SchemeKey() {
    // Widening character by character is right only for an ASCII scheme name.
    const std::string scheme = kPlaylistUriScheme;
    return L"SOFTWARE\\Microsoft\\Windows Media Foundation\\SchemeHandlers\\" +
           std::wstring(scheme.begin(), scheme.end()) + L":";
}

std::wstring HandlerValueName() {
    // A GUID in braces takes 38 characters and a null, so 40 are enough.
    wchar_t text[40] = {};
    StringFromGUID2(CLSID_LuSeamlessSchemeHandler, text, 40);
    return text;
}

}  // namespace

HRESULT RegisterSchemeHandler() {
    HKEY key = nullptr;
    LONG status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, SchemeKey().c_str(), 0, nullptr, 0,
                                  KEY_SET_VALUE, nullptr, &key, nullptr);
    if (status == ERROR_SUCCESS) {
        // sizeof includes the terminating null that REG_SZ data should have: 21 characters, 42
        // bytes.
        status = RegSetValueExW(key, HandlerValueName().c_str(), 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(kDescription), sizeof(kDescription));
        RegCloseKey(key);
    }
    return HRESULT_FROM_WIN32(status);
}

HRESULT UnregisterSchemeHandler() {
    HKEY key = nullptr;
    LONG status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, SchemeKey().c_str(), 0,
                                KEY_SET_VALUE | KEY_QUERY_VALUE, &key);
    if (status == ERROR_FILE_NOT_FOUND) {
        return S_OK;
    }
    DWORD values = 0;
    DWORD subkeys = 0;
    if (status == ERROR_SUCCESS) {
        // A value already gone counts as removed, so that an empty key is still cleaned up. The
        // counts are read after the deletion.
        status = RegDeleteValueW(key, HandlerValueName().c_str());
        if (status == ERROR_FILE_NOT_FOUND) {
            status = ERROR_SUCCESS;
        }
        if (status == ERROR_SUCCESS) {
            status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                                      &values, nullptr, nullptr, nullptr, nullptr);
        }
        RegCloseKey(key);
    }
    // Another handler registered for the scheme keeps the key.
    if (status == ERROR_SUCCESS && values == 0 && subkeys == 0) {
        status = RegDeleteKeyW(HKEY_LOCAL_MACHINE, SchemeKey().c_str());
    }
    return HRESULT_FROM_WIN32(status);
}
