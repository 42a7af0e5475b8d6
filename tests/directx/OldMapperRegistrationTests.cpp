// Registration where IFilterMapper2 cannot be created: the module falls back to the older
// IFilterMapper. Runs in a prefix of its own, whose CLSID_FilterMapper2 it removes for good.
#include <gtest/gtest.h>

#include "RegisteredFilters.h"
#include "RegistrationProbe.h"

namespace {

std::wstring ClassKeyOf(const CLSID& clsid) {
    wchar_t text[40] = {};
    StringFromGUID2(clsid, text, 40);
    return std::wstring(L"CLSID\\") + text;
}

// How often the system device enumerator lists our class among the DirectShow filters, where
// hosts look for filters by name; that name goes to *listedName.
int DirectShowFilterListings(std::wstring* listedName = nullptr) {
    ComPtr<ICreateDevEnum> devices;
    ComPtr<IEnumMoniker> filters;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER,
                                IID_ICreateDevEnum,
                                reinterpret_cast<void**>(devices.GetAddressOf()))) ||
        FAILED(devices->CreateClassEnumerator(CLSID_LegacyAmFilterCategory, &filters, 0))) {
        return -1;
    }
    return ListingsOfOurClass(filters.Get(), listedName);
}

TEST(OldMapperRegistration, RegistersThroughIFilterMapperWhenIFilterMapper2IsMissing) {
    ComApartment apartment;
    const std::wstring modulePath = ProgramFolder() + L"LuSeamless.ax";
    const LONG removed = RegDeleteTreeW(HKEY_CLASSES_ROOT, ClassKeyOf(CLSID_FilterMapper2).c_str());
    ASSERT_TRUE(removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND) << removed;
    ComPtr<IFilterMapper2> mapper2;
    ASSERT_EQ(
        CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                         reinterpret_cast<void**>(mapper2.GetAddressOf())),
        REGDB_E_CLASSNOTREG);

    // The older mapper answers "not found" when there is nothing to remove.
    ASSERT_EQ(RunRegsvr32(L"/u", modulePath), 0);
    ASSERT_EQ(RunRegsvr32(L"", modulePath), 0);
    ASSERT_EQ(RunRegsvr32(L"", modulePath), 0);
    std::wstring listedName;
    EXPECT_EQ(DirectShowFilterListings(&listedName), 1);
    EXPECT_EQ(listedName, kFilterName);
    EXPECT_EQ(CreateByClass(), S_OK);

    // The older mapper's own records: the filter's name, its merit beside the server keys, and
    // the output pin with its one media type.
    const std::wstring filterKey = L"Filter\\{D457BFFE-DDD2-417E-872D-C9C9F80F43EA}";
    EXPECT_EQ(ReadClassesKey(filterKey).values,
              (std::map<std::wstring, std::wstring>{{L"", kFilterName}}));
    const ClassesKey classKey = ReadClassesKey(kClassKey);
    EXPECT_EQ(classKey.values, (std::map<std::wstring, std::wstring>{
                                   {L"", kFilterName}, {L"Merit", L"dword:6291456"}}));
    EXPECT_EQ(classKey.subkeys, (std::vector<std::wstring>{L"InprocServer32", L"Pins"}));
    const ClassesKey server = ReadClassesKey(std::wstring(kClassKey) + L"\\InprocServer32");
    EXPECT_EQ(server.values, (std::map<std::wstring, std::wstring>{{L"", modulePath},
                                                                   {L"ThreadingModel", L"Both"}}));
    const std::wstring pinKey = std::wstring(kClassKey) + L"\\Pins\\Output";
    EXPECT_EQ(ReadClassesKey(std::wstring(kClassKey) + L"\\Pins").subkeys,
              std::vector<std::wstring>{L"Output"});
    const ClassesKey pin = ReadClassesKey(pinKey);
    for (const auto& [name, value] :
         std::map<std::wstring, std::wstring>{{L"Direction", L"dword:1"},
                                              {L"IsRendered", L"dword:0"},
                                              {L"AllowedZero", L"dword:0"},
                                              {L"AllowedMany", L"dword:0"}}) {
        EXPECT_EQ(pin.values.count(name) == 1 ? pin.values.at(name) : L"<absent>", value) << name;
    }
    EXPECT_EQ(ReadClassesKey(pinKey + L"\\Types").subkeys,
              std::vector<std::wstring>{L"{73647561-0000-0010-8000-00AA00389B71}"});
    EXPECT_EQ(ReadClassesKey(pinKey + L"\\Types\\{73647561-0000-0010-8000-00AA00389B71}").subkeys,
              std::vector<std::wstring>{L"{00000001-0000-0010-8000-00AA00389B71}"});

    ASSERT_EQ(RunRegsvr32(L"/u", modulePath), 0);
    EXPECT_FALSE(ReadClassesKey(kClassKey).exists);
    EXPECT_FALSE(ReadClassesKey(filterKey).exists);
    EXPECT_EQ(DirectShowFilterListings(), 0);
    EXPECT_EQ(CreateByClass(), REGDB_E_CLASSNOTREG);
}

}  // namespace
