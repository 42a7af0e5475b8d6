// The scheme handler's registration by regsvr32, in the registry view of the module's bitness:
// the scheme's key with the handler's class as a value name, the handler's class beside the
// filter's, both gone again after regsvr32 /u. A 64-bit prefix holds the 32-bit module's entries
// apart from the 64-bit one's. Runs in a prefix of its own.
#include <gtest/gtest.h>

#include "LuSeamlessMediaFoundation.h"
#include "MediaFoundationHost.h"

namespace {

const wchar_t kSchemeKey[] =
    L"SOFTWARE\\Microsoft\\Windows Media Foundation\\SchemeHandlers\\luseamless:";
const wchar_t kHandlerName[] = L"{5786C00A-8DCE-49E6-B8A4-A7E76C0C0922}";
const wchar_t kHandlerServerKey[] =
    L"SOFTWARE\\Classes\\CLSID\\{5786C00A-8DCE-49E6-B8A4-A7E76C0C0922}\\InprocServer32";

// A REG_SZ value of a key of HKEY_LOCAL_MACHINE in a registry view (KEY_WOW64_32KEY or
// KEY_WOW64_64KEY); nullopt when the key or the value is missing.
std::optional<std::wstring> MachineValue(const std::wstring& path, const wchar_t* name,
                                         REGSAM view) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | view, &key) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    wchar_t data[512] = {};
    DWORD bytes = sizeof(data) - sizeof(wchar_t);
    DWORD type = 0;
    const LONG status =
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &bytes);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ) {
        return std::nullopt;
    }
    return std::wstring(data);
}

bool MachineKeyExists(const std::wstring& path, REGSAM view) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | view, &key) !=
        ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

// The view a process of this program's bitness writes to.
constexpr REGSAM kOwnView = sizeof(void*) == 8 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;

class SchemeRegistration : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_HRESULT_SUCCEEDED(run.Started()); }

    // The handler's entries in view are those of the module at path, or there are none.
    static void ExpectRegistered(REGSAM view, const std::wstring& path) {
        EXPECT_EQ(MachineValue(kSchemeKey, kHandlerName, view), L"LuSeamless playlists");
        EXPECT_EQ(MachineValue(kHandlerServerKey, nullptr, view), path);
        EXPECT_EQ(MachineValue(kHandlerServerKey, L"ThreadingModel", view), L"Both");
    }
    static void ExpectUnregistered(REGSAM view) {
        EXPECT_FALSE(MachineKeyExists(kSchemeKey, view));
        EXPECT_FALSE(MachineKeyExists(kHandlerServerKey, view));
    }

    MediaFoundationRun run;
};

TEST_F(SchemeRegistration, Regsvr32AddsTheHandlerOnceAndRemovesItWithItsKey) {
    // Removing what is not there succeeds: the prefix may be fresh or left from an earlier run.
    ASSERT_EQ(RunRegsvr32(L"/u", ModulePath()), 0);
    ExpectUnregistered(kOwnView);

    ASSERT_EQ(RunRegsvr32(L"", ModulePath()), 0);
    ASSERT_EQ(RunRegsvr32(L"", ModulePath()), 0);
    ExpectRegistered(kOwnView, ModulePath());
    ComPtr<IMFSourceReader> reader;
    EXPECT_EQ(MFCreateSourceReaderFromURL(
                  PlaylistUrl(SourcePath(L"examples/demo/demo.xml")).c_str(), nullptr, &reader),
              S_OK);
    reader.Reset();

    ASSERT_EQ(RunRegsvr32(L"/u", ModulePath()), 0);
    ExpectUnregistered(kOwnView);
    // Without its handler the scheme is nobody's: no source of ours is made for the URL.
    EXPECT_NE(MFCreateSourceReaderFromURL(
                  PlaylistUrl(SourcePath(L"examples/demo/demo.xml")).c_str(), nullptr, &reader),
              S_OK);
    EXPECT_EQ(reader, nullptr);
}

TEST_F(SchemeRegistration, KeepsTheSchemeKeyWhileAnotherHandlerIsRegisteredForIt) {
    ASSERT_EQ(RunRegsvr32(L"", ModulePath()), 0);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSchemeKey, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    const wchar_t other[] = L"another handler";
    const wchar_t otherName[] = L"{00000000-0000-0000-0000-000000000001}";
    ASSERT_EQ(RegSetValueExW(key, otherName, 0, REG_SZ, reinterpret_cast<const BYTE*>(other),
                             sizeof(other)),
              ERROR_SUCCESS);
    RegCloseKey(key);

    ASSERT_EQ(RunRegsvr32(L"/u", ModulePath()), 0);
    EXPECT_EQ(MachineValue(kSchemeKey, kHandlerName, kOwnView), std::nullopt);
    EXPECT_EQ(MachineValue(kSchemeKey, otherName, kOwnView), L"another handler");
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, kSchemeKey), ERROR_SUCCESS);
}

#ifdef LUSEAMLESS_WIN32_MODULE
// The 64-bit prefix's two views, each with its module: the 32-bit regsvr32 writes the 32-bit
// module's entries where 32-bit hosts look (WOW6432Node), apart from the 64-bit one's.
TEST_F(SchemeRegistration, EachBitnessRegistersInItsOwnView) {
    wchar_t windows[MAX_PATH] = {};
    ASSERT_NE(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    const std::wstring regsvr32Of32Bits = std::wstring(windows) + L"\\SysWOW64\\regsvr32.exe";
    wchar_t module32[MAX_PATH] = {};
    ASSERT_NE(GetFullPathNameW(LUSEAMLESS_WIN32_MODULE, MAX_PATH, module32, nullptr), 0u);
    ASSERT_NE(GetFileAttributesW(module32), INVALID_FILE_ATTRIBUTES)
        << "build the win32 preset first: its module is registered beside this one";

    ASSERT_EQ(RunRegsvr32(L"", ModulePath()), 0);
    ASSERT_EQ(RunRegsvr32(L"", module32, regsvr32Of32Bits), 0);
    ExpectRegistered(KEY_WOW64_64KEY, ModulePath());
    ExpectRegistered(KEY_WOW64_32KEY, module32);

    ASSERT_EQ(RunRegsvr32(L"/u", module32, regsvr32Of32Bits), 0);
    ExpectUnregistered(KEY_WOW64_32KEY);
    ExpectRegistered(KEY_WOW64_64KEY, ModulePath());
    ASSERT_EQ(RunRegsvr32(L"/u", ModulePath()), 0);
    ExpectUnregistered(KEY_WOW64_64KEY);
}
#endif

}  // namespace
