#include "Platform.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cwchar>
#include <vector>

namespace platform {

namespace {

// Characters that the current locale cannot convert pass through as one byte each, the inverse
// of AnsiToWide's pass-through: in the C locale any name a document holds opens the file of the
// same bytes. Under a multibyte locale a byte that AnsiToWide passed through comes back as the
// multibyte form of the character of that value.
std::string WideToNarrow(const std::wstring& text) {
    std::string out;
    std::mbstate_t state{};
    char bytes[MB_LEN_MAX];
    for (wchar_t c : text) {
        std::size_t n = std::wcrtomb(bytes, c, &state);
        if (n == static_cast<std::size_t>(-1)) {
            out.push_back(static_cast<char>(c & 0xFF));
            state = std::mbstate_t{};
        } else {
            out.append(bytes, n);
        }
    }
    return out;
}

}  // namespace

std::string NarrowPath(const std::wstring& path) {
    std::wstring native = path;
    for (wchar_t& c : native) {
        if (c == L'\\') {
            c = L'/';
        }
    }
    return WideToNarrow(native);
}

std::FILE* OpenForReading(const std::wstring& path) {
    return std::fopen(NarrowPath(path).c_str(), "rb");
}

std::wstring AnsiToWide(const std::string& text) {
    std::wstring out;
    std::mbstate_t state{};
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        wchar_t c = 0;
        std::size_t n = std::mbrtowc(&c, p, static_cast<std::size_t>(end - p), &state);
        if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) {
            out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
            state = std::mbstate_t{};
            n = 1;
        } else if (n == 0) {
            out.push_back(L'\0');
            n = 1;
        } else {
            out.push_back(c);
        }
        p += n;
    }
    return out;
}

// Playlists written for Windows use backslashes; they must play here unchanged.
bool IsFolderSeparator(wchar_t c) {
    return c == L'/' || c == L'\\';
}

std::wstring ModuleFolder() {
    Dl_info info{};
    link_map* map = nullptr;
    std::string path;
    if (dladdr1(reinterpret_cast<void*>(&ModuleFolder), &info, reinterpret_cast<void**>(&map),
                RTLD_DL_LINKMAP) != 0 &&
        map != nullptr && map->l_name != nullptr && map->l_name[0] != '\0') {
        path = map->l_name;
    } else {
        // The engine is linked into the executable itself.
        std::vector<char> buffer(PATH_MAX);
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
        if (n <= 0) {
            return {};
        }
        path.assign(buffer.data(), static_cast<std::size_t>(n));
    }
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    return AnsiToWide(path.substr(0, slash + 1));
}

const wchar_t* const kDecoderLibraryName = L"rbdec.so";

std::vector<std::wstring> DecoderLibraryFolders() {
    const std::wstring folder = ModuleFolder();
    if (folder.empty()) {
        return {folder};
    }
    return {folder, folder + L"luseamless/", folder + L"../luseamless/"};
}

LibraryHandle LoadLibraryFile(const std::wstring& path) {
    return dlopen(NarrowPath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* FindSymbol(LibraryHandle library, const char* name) {
    return dlsym(library, name);
}

void FreeLibraryFile(LibraryHandle library) {
    dlclose(library);
}

// Here the engine runs inside tools and elements that report the failed step in their own
// words, so nothing is shown.
void ShowErrorMessage(const std::wstring&, const std::wstring&) {}

}  // namespace platform
