#pragma once
// The full path of a playlist, with backslashes, also for a relative one or one written with
// slashes: the playlist's samples are found beside it.

#include <string>

// Throws Failure.
std::wstring FullPath(const std::wstring& path);
