/*
 * Asks Windows for the buffer size, then for the path itself, and throws when either call fails.
 */
#include "FullPath.h"

#include <windows.h>

#include "ComFailure.h"

std::wstring FullPath(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    std::wstring full(size, L'\0');
    const DWORD length = size != 0 ? GetFullPathNameW(path.c_str(), size, full.data(), nullptr) : 0;
    // The size counts the terminator but a successful length does not, so length >= size means the
    // path no longer fitted.
    if (length == 0 || length >= size) {
        throw Failure{L"cannot make a full path of " + path};
    }
    full.resize(length);
    return full;
}
