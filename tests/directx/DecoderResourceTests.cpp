// The decoder library's version information as the platform reads it: what it decodes with and
// the notice of what it contains.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FilterModule.h"

namespace {

// Looks up one string of the version block. A missing or empty entry gives a marker text, so that
// the comparison in the test fails with a readable value. The pointer found lies inside info, so
// the text is copied before it is returned.
std::wstring VersionString(const std::vector<BYTE>& info, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) {
        return L"<absent>";
    }
    return static_cast<const wchar_t*>(value);
}

TEST(DecoderResources, VersionInformationNamesTheDecoderAndItsNotice) {
    const std::wstring path = ProgramFolder() + L"rbdec.dll";
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    // A size of 0 means that the file is missing or has no version resource, so there is nothing
    // to read.
    ASSERT_GT(size, 0u);
    std::vector<BYTE> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
    EXPECT_EQ(VersionString(info, L"FileDescription"), RBDEC_DESCRIPTION_TEXT);
    EXPECT_EQ(VersionString(info, L"Comments"), RBDEC_NOTICE_TEXT);
    EXPECT_EQ(VersionString(info, L"OriginalFilename"), L"rbdec.dll");
    EXPECT_EQ(VersionString(info, L"FileVersion"), LUSEAMLESS_VERSION_TEXT);
}

}  // namespace
