// The module's resources as the platform reads them: the side-by-side manifest, which lets a
// host create the filter without registry entries, and the version information.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>

#include "FilterModule.h"

namespace {

// Loads the built module as a plain library and checks what Windows would read from it. The
// fixture holds the module handle and its path for the tests: the manifest is read through the
// handle, both as XML and as an activation context around a class creation, while the version
// block is read from the file by path. The creation test brackets the activated attempt with two
// that must fail, so a success can be put down to the manifest alone.
class ModuleResources : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NE(module, nullptr); }
    void TearDown() override {
        // TearDown runs even after the fatal assertion in SetUp, so a module that did not load has
        // to be skipped here.
        if (module != nullptr) {
            FreeLibrary(module);
        }
    }

    // Copies the resource by its recorded size, because resource data has no terminating zero. A
    // failure to find, load or lock it travels on as null and ends as an empty string, which the
    // caller's parse check rejects.
    std::string Manifest() const {
        HRSRC found =
            FindResourceExW(module, MAKEINTRESOURCEW(24) /* RT_MANIFEST */, MAKEINTRESOURCEW(2),
                            MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
        HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
        const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
        if (data == nullptr) {
            return {};
        }
        return std::string(static_cast<const char*>(data), SizeofResource(module, found));
    }

    // Hands back the result alone; the ComPtr releases a created filter on return, so no object
    // outlives the activation context or the module.
    HRESULT CreateByClass() const {
        ComPtr<IBaseFilter> filter;
        return CoCreateInstance(CLSID_LuSeamless, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(filter.GetAddressOf()));
    }

    // Declaration order matters: COM is initialised before the module loads and closed after the
    // other members, and modulePath must exist before the initialiser of module uses it.
    ComApartment apartment;
    const std::wstring modulePath = ProgramFolder() + L"LuSeamless.ax";
    HMODULE module = LoadLibraryW(modulePath.c_str());
};

// The one child element of parent, or null when it has none or more than one.
const TiXmlElement* OnlyChild(const TiXmlElement* parent) {
    const TiXmlElement* child = parent != nullptr ? parent->FirstChildElement() : nullptr;
    // Only elements count as siblings here, so comments or white space between tags do not make a
    // child ambiguous.
    return child != nullptr && child->NextSiblingElement() == nullptr ? child : nullptr;
}

// The marker keeps a missing attribute apart from an empty one, and a null element gives it too.
std::string Attribute(const TiXmlElement* element, const char* name) {
    const char* value = element != nullptr ? element->Attribute(name) : nullptr;
    return value != nullptr ? value : "<absent>";
}

TEST_F(ModuleResources, ManifestDeclaresTheClassInItsFile) {
    TiXmlDocument manifest;
    manifest.Parse(Manifest().c_str());
    ASSERT_FALSE(manifest.Error()) << manifest.ErrorDesc();
    const TiXmlElement* assembly = manifest.RootElement();
    ASSERT_NE(assembly, nullptr);
    EXPECT_EQ(assembly->ValueStr(), "assembly");
    EXPECT_EQ(Attribute(assembly, "xmlns"), "urn:schemas-microsoft-com:asm.v1");
    EXPECT_EQ(Attribute(assembly, "manifestVersion"), "1.0");
    const TiXmlElement* file = OnlyChild(assembly);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->ValueStr(), "file");
    EXPECT_EQ(Attribute(file, "name"), "LuSeamless.ax");
    const TiXmlElement* comClass = OnlyChild(file);
    ASSERT_NE(comClass, nullptr);
    EXPECT_EQ(comClass->ValueStr(), "comClass");
    EXPECT_EQ(Attribute(comClass, "clsid"), "{D457BFFE-DDD2-417E-872D-C9C9F80F43EA}");
    EXPECT_EQ(Attribute(comClass, "threadingModel"), "Both");
    EXPECT_EQ(comClass->FirstChildElement(), nullptr);
}

TEST_F(ModuleResources, ManifestCreatesTheFilterWithoutRegistration) {
    // This prefix never registers the module.
    ASSERT_EQ(CreateByClass(), REGDB_E_CLASSNOTREG);
    // Takes the manifest from resource 2 of the loaded module, the same ID that Manifest() looks
    // up.
    ACTCTXW description = {};
    description.cbSize = sizeof(description);
    description.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID;
    description.lpSource = modulePath.c_str();
    description.hModule = module;
    description.lpResourceName = MAKEINTRESOURCEW(2);
    HANDLE context = CreateActCtxW(&description);
    // CreateActCtxW signals failure with INVALID_HANDLE_VALUE, so a check against null would miss
    // it.
    ASSERT_NE(context, INVALID_HANDLE_VALUE) << GetLastError();
    ULONG_PTR cookie = 0;
    ASSERT_TRUE(ActivateActCtx(context, &cookie));
    EXPECT_EQ(CreateByClass(), S_OK);
    // The context applies to this thread until the cookie is handed back; it is deactivated before
    // its handle is released.
    DeactivateActCtx(0, cookie);
    ReleaseActCtx(context);
    EXPECT_EQ(CreateByClass(), REGDB_E_CLASSNOTREG);
}

TEST_F(ModuleResources, VersionInformation) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(modulePath.c_str(), &handle);
    ASSERT_GT(size, 0u);
    // VerQueryValueW returns pointers into this block, so it must outlive every use of value
    // below.
    std::vector<BYTE> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(modulePath.c_str(), 0, size, info.data()));

    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    const WORD* translation = static_cast<const WORD*>(value);
    // 1033 is 0x0409 and 1200 is 0x04B0; together they spell the 040904B0 in the string paths
    // below, so the three must change together.
    EXPECT_EQ(translation[0], 1033);
    EXPECT_EQ(translation[1], 1200);

    const std::pair<const wchar_t*, std::wstring> strings[] = {
        {L"FileDescription", L"Hovu File Source"},
        {L"InternalName", L"LuSeamless.ax"},
        {L"OriginalFilename", L"LuSeamless.ax"},
        {L"FileVersion", LUSEAMLESS_VERSION_TEXT},
    };
    for (const auto& [name, expected] : strings) {
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        ASSERT_TRUE(VerQueryValueW(info.data(), path.c_str(), &value, &length)) << name;
        EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), expected) << name;
    }

    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    unsigned major = 0;
    unsigned minor = 0;
    unsigned patch = 0;
    ASSERT_EQ(std::swscanf(LUSEAMLESS_VERSION_TEXT, L"%u.%u.%u", &major, &minor, &patch), 3);
    // MAKELONG takes the low word first: version 1.2.3 gives 0x00010002 here and 0x00030000 in the
    // line below.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(minor, major));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, patch));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
}

}  // namespace
