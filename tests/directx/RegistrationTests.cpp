// The module's registration in the Wine prefix's registry and filter mapper, by regsvr32 and by
// its entry points, and a host that creates the filter by its class identifier afterwards. Runs
// in a prefix of its own.
#include <gtest/gtest.h>

#include "RegisteredFilters.h"
#include "RegistrationProbe.h"

namespace {

struct MapperQuery {
    const char* name;
    DWORD merit;
    bool inputNeeded;
    GUID outputMajor;  // GUID_NULL: an output pin of any type
    GUID outputSubtype;
    int expected;  // listings of our class
};

// How often the mapper lists our class for the query; -1 when it cannot be asked. The name it
// lists the class under goes to *listedName.
int MapperListings(const MapperQuery& query, std::wstring* listedName = nullptr) {
    ComPtr<IFilterMapper2> mapper;
    if (FAILED(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFilterMapper2,
                                reinterpret_cast<void**>(mapper.GetAddressOf())))) {
        return -1;
    }
    const GUID audioPcm[] = {MEDIATYPE_Audio, MEDIASUBTYPE_PCM};
    const GUID output[] = {query.outputMajor, query.outputSubtype};
    const bool anyOutput = IsEqualGUID(query.outputMajor, GUID_NULL);
    ComPtr<IEnumMoniker> filters;
    if (FAILED(mapper->EnumMatchingFilters(&filters, 0, FALSE, query.merit, query.inputNeeded,
                                           query.inputNeeded ? 1 : 0, audioPcm, nullptr, nullptr,
                                           FALSE, !query.inputNeeded, anyOutput ? 0 : 1, output,
                                           nullptr, nullptr))) {
        return -1;
    }
    return ListingsOfOurClass(filters.Get(), listedName);
}

const MapperQuery kAudioSource = {"audio PCM source", MERIT_NORMAL,     false,
                                  MEDIATYPE_Audio,    MEDIASUBTYPE_PCM, 1};

// The filter's merit and its one pin, seen through the queries that list it and those that
// must not.
const MapperQuery kMapperQueries[] = {
    kAudioSource,
    {"any output pin", MERIT_NORMAL, false, GUID_NULL, GUID_NULL, 1},
    {"merit above normal", MERIT_NORMAL + 1, false, MEDIATYPE_Audio, MEDIASUBTYPE_PCM, 0},
    {"video output", MERIT_DO_NOT_USE, false, MEDIATYPE_Video, MEDIASUBTYPE_PCM, 0},
    {"float audio output", MERIT_DO_NOT_USE, false, MEDIATYPE_Audio, MEDIASUBTYPE_IEEE_FLOAT, 0},
    {"audio PCM input", MERIT_DO_NOT_USE, true, GUID_NULL, GUID_NULL, 0},
};

class Registration : public ::testing::Test {
  protected:
    ComApartment apartment;
    const std::wstring modulePath = ProgramFolder() + L"LuSeamless.ax";
};

TEST_F(Registration, Regsvr32RegistersOnceAndUnregistersWithoutTrace) {
    // Removing what is not there succeeds: the prefix may be fresh or left from an earlier run.
    ASSERT_EQ(RunRegsvr32(L"/u", modulePath), 0);
    EXPECT_EQ(CreateByClass(), REGDB_E_CLASSNOTREG);

    ASSERT_EQ(RunRegsvr32(L"", modulePath), 0);
    ASSERT_EQ(RunRegsvr32(L"", modulePath), 0);
    const ClassesKey classKey = ReadClassesKey(kClassKey);
    EXPECT_TRUE(classKey.exists);
    EXPECT_EQ(classKey.values, (std::map<std::wstring, std::wstring>{{L"", kFilterName}}));
    EXPECT_EQ(classKey.subkeys, std::vector<std::wstring>{L"InprocServer32"});
    const ClassesKey server = ReadClassesKey(std::wstring(kClassKey) + L"\\InprocServer32");
    EXPECT_EQ(server.values, (std::map<std::wstring, std::wstring>{{L"", modulePath},
                                                                   {L"ThreadingModel", L"Both"}}));
    EXPECT_TRUE(server.subkeys.empty());
    for (const MapperQuery& query : kMapperQueries) {
        SCOPED_TRACE(query.name);
        EXPECT_EQ(MapperListings(query), query.expected);
    }
    std::wstring listedName;
    MapperListings(kAudioSource, &listedName);
    EXPECT_EQ(listedName, kFilterName);
    EXPECT_EQ(CreateByClass(), S_OK);

    ASSERT_EQ(RunRegsvr32(L"/u", modulePath), 0);
    EXPECT_FALSE(ReadClassesKey(kClassKey).exists);
    EXPECT_EQ(MapperListings(kAudioSource), 0);
    EXPECT_EQ(CreateByClass(), REGDB_E_CLASSNOTREG);
}

TEST_F(Registration, EntryPointsReturnSOkAlsoWithNothingToRemove) {
    HMODULE module = LoadLibraryW(modulePath.c_str());
    ASSERT_NE(module, nullptr);
    using Entry = HRESULT(STDAPICALLTYPE*)();
    auto registerServer = reinterpret_cast<Entry>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
    auto unregisterServer = reinterpret_cast<Entry>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllUnregisterServer")));
    ASSERT_NE(registerServer, nullptr);
    ASSERT_NE(unregisterServer, nullptr);

    EXPECT_EQ(unregisterServer(), S_OK);
    EXPECT_EQ(unregisterServer(), S_OK);
    EXPECT_EQ(registerServer(), S_OK);
    EXPECT_EQ(registerServer(), S_OK);
    EXPECT_EQ(MapperListings(kAudioSource), 1);
    EXPECT_EQ(CreateByClass(), S_OK);
    EXPECT_EQ(unregisterServer(), S_OK);
    EXPECT_EQ(unregisterServer(), S_OK);
    EXPECT_FALSE(ReadClassesKey(kClassKey).exists);
    EXPECT_EQ(MapperListings(kAudioSource), 0);
    FreeLibrary(module);
}

}  // namespace
