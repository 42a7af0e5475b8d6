/*
 * Implements the platform services on Win32. Paths stay wide for opening files and loading
 * libraries, and the ANSI code page is used only to convert to and from narrow text. The decoder's
 * folder comes from ModuleFolder, which finds the module from an address inside it; callers append
 * kDecoderLibraryName to that folder.
 */
#include "Platform.h"

#include <windows.h>

#include <cwchar>

namespace platform {

std::FILE* OpenForReading(const std::wstring& path) {
    std::FILE* file = nullptr;
    if (_wfopen_s(&file, path.c_str(), L"rb") != 0) {
        return nullptr;
    }
    return file;
}

std::wstring AnsiToWide(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    int size = static_cast<int>(text.size());
    // The first call only measures and the second fills a string of exactly that length. With an
    // explicit size no terminator is counted, so none ends up in the result.
    int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, out.data(), length);
    return out;
}

std::string NarrowPath(const std::wstring& path) {
    if (path.empty()) {
        return {};
    }
    const int size = static_cast<int>(path.size());
    // Measured first and then filled, as in AnsiToWide; a failed measurement gives an empty path.
    const int length =
        WideCharToMultiByte(CP_ACP, 0, path.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return {};
    }
    std::string out(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, path.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}

bool IsFolderSeparator(wchar_t c) {
    return c == L'\\';
}

std::wstring ModuleFolder() {
    // The module that holds this code, whatever its name and however many copies of it are
    // loaded: the filter, or a program that links the engine itself.
    static const char anchor = 0;
    // The address of anchor identifies the module. The reference count is left unchanged, so the
    // handle needs no FreeLibrary here.
    HMODULE module = nullptr;
    if (GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&anchor), &module) == 0) {
        return {};
    }
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    // A path that does not fit is cut and reported with the full buffer size, so a length of
    // MAX_PATH means a truncated name and is treated as not found.
    if (length == 0 || length >= MAX_PATH) {
        return {};
    }
    std::wstring folder(path, length);
    std::size_t slash = folder.rfind(L'\\');
    // The separator is kept, so a file name can be appended directly.
    return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
}

const wchar_t* const kDecoderLibraryName = L"rbdec.dll";

std::vector<std::wstring> DecoderLibraryFolders() {
    // When the module cannot be found this is still one entry, an empty folder, rather than an
    // empty list.
    return {ModuleFolder()};
}

LibraryHandle LoadLibraryFile(const std::wstring& path) {
    return LoadLibraryW(path.c_str());
}

void* FindSymbol(LibraryHandle library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void FreeLibraryFile(LibraryHandle library) {
    FreeLibrary(static_cast<HMODULE>(library));
}

void ShowErrorMessage(const std::wstring& text, const std::wstring& caption) {
    // Without an owner window; the call returns only when the user has closed the box.
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK);
}

}  // namespace platform
