/*
 * Converts between UTF-8 and wide text in two system calls, one that measures and one that fills a
 * string of that length. Sizes are explicit, so no terminator is counted. Empty input measures as
 * 0 and gives an empty result.
 */
#include "Utf8Text.h"

#include <windows.h>

std::string Utf8FromWide(const std::wstring& text) {
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return {};
    }
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::wstring WideFromUtf8(const std::string& text) {
    const int size = static_cast<int>(text.size());
    // The flag makes malformed bytes fail the measuring call instead of being replaced, so an
    // empty result for text that is not empty means it was not UTF-8.
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
    return wide;
}
