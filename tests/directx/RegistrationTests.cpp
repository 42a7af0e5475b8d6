// The module's registration in the Wine prefix's registry and filter mapper, and a host that
// creates the filter by its class identifier afterwards. Runs in a prefix of its own.
#include <gtest/gtest.h>

#include "FilterModule.h"

namespace {

const wchar_t kClassKey[] = L"CLSID\\{D457BFFE-DDD2-417E-872D-C9C9F80F43EA}";
const wchar_t kFilterName[] = L"Quor Hovu File Source Filter";

// A string value below HKEY_CLASSES_ROOT, or "<absent>".
std::wstring ClassesString(const std::wstring& key, const wchar_t* name) {
    wchar_t value[MAX_PATH * 2] = {};
    DWORD bytes = sizeof(value);
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &bytes) !=
        ERROR_SUCCESS) {
        return L"<absent>";
    }
    return value;
}

// How often the mapper lists our class among the sources of PCM audio.
int MapperEntries() {
    ComPtr<IFilterMapper2> mapper;
    if (FAILED(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFilterMapper2,
                                reinterpret_cast<void**>(mapper.GetAddressOf())))) {
        return -1;
    }
    const GUID types[] = {MEDIATYPE_Audio, MEDIASUBTYPE_PCM};
    ComPtr<IEnumMoniker> filters;
    if (FAILED(mapper->EnumMatchingFilters(&filters, 0, FALSE, MERIT_DO_NOT_USE, FALSE, 0, nullptr,
                                           nullptr, nullptr, FALSE, TRUE, 1, types, nullptr,
                                           nullptr))) {
        return -1;
    }
    int entries = 0;
    for (;;) {
        ComPtr<IMoniker> moniker;
        if (filters->Next(1, moniker.GetAddressOf(), nullptr) != S_OK) {
            return entries;
        }
        ComPtr<IPropertyBag> properties;
        if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag,
                                          reinterpret_cast<void**>(properties.GetAddressOf())))) {
            continue;
        }
        VARIANT clsid;
        VariantInit(&clsid);
        if (SUCCEEDED(properties->Read(L"CLSID", &clsid, nullptr)) && clsid.vt == VT_BSTR) {
            CLSID found = {};
            if (SUCCEEDED(CLSIDFromString(clsid.bstrVal, &found)) &&
                IsEqualCLSID(found, CLSID_LuSeamless)) {
                ++entries;
            }
        }
        VariantClear(&clsid);
    }
}

HRESULT CreateByClass() {
    ComPtr<IBaseFilter> filter;
    return CoCreateInstance(CLSID_LuSeamless, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                            reinterpret_cast<void**>(filter.GetAddressOf()));
}

TEST(Registration, RegistersOnceAndUnregistersWithoutTrace) {
    ComApartment apartment;
    const std::wstring modulePath = ProgramFolder() + L"LuSeamless.ax";
    HMODULE module = LoadLibraryW(modulePath.c_str());
    ASSERT_NE(module, nullptr);
    using Entry = HRESULT(STDAPICALLTYPE*)();
    auto registerServer = reinterpret_cast<Entry>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
    auto unregisterServer = reinterpret_cast<Entry>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllUnregisterServer")));
    ASSERT_NE(registerServer, nullptr);
    ASSERT_NE(unregisterServer, nullptr);

    // Removing what is not there succeeds: the prefix may be fresh or left from an earlier run.
    ASSERT_EQ(unregisterServer(), S_OK);
    EXPECT_EQ(CreateByClass(), REGDB_E_CLASSNOTREG);

    ASSERT_EQ(registerServer(), S_OK);
    ASSERT_EQ(registerServer(), S_OK);
    EXPECT_EQ(ClassesString(kClassKey, nullptr), kFilterName);
    const std::wstring server = std::wstring(kClassKey) + L"\\InprocServer32";
    EXPECT_EQ(ClassesString(server, nullptr), modulePath);
    EXPECT_EQ(ClassesString(server, L"ThreadingModel"), L"Both");
    EXPECT_EQ(MapperEntries(), 1);
    EXPECT_EQ(CreateByClass(), S_OK);

    ASSERT_EQ(unregisterServer(), S_OK);
    EXPECT_EQ(ClassesString(kClassKey, nullptr), L"<absent>");
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, kClassKey, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(MapperEntries(), 0);
    EXPECT_EQ(CreateByClass(), REGDB_E_CLASSNOTREG);
    FreeLibrary(module);
}

}  // namespace
