#include "Paths.h"

#include <climits>
#include <cwchar>
#include <filesystem>

#include "Platform.h"

namespace {

// The inverse of platform::AnsiToWide: characters the locale cannot convert were single bytes.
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

std::wstring WidePath(const std::string& path) {
    return platform::AnsiToWide(path);
}

std::string DisplayPath(const std::wstring& path) {
    std::wstring native = path;
    for (wchar_t& c : native) {
        if (c == L'\\') {
            c = L'/';
        }
    }
    return std::filesystem::path(WideToNarrow(native)).lexically_normal().string();
}

std::string SamplePath(const std::wstring& sampleFolder, const std::string& name) {
    return DisplayPath(sampleFolder + platform::AnsiToWide(name));
}
