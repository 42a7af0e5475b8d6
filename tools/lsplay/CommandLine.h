#pragma once
// lsplay's command line: PLAYLIST -o OUT.wav [-d SECONDS] [-f SECONDS] [-s SECONDS]
// [--media-foundation], with the meaning of `luseamless render`.

#include <strmif.h>  // REFERENCE_TIME

#include <optional>
#include <string>

struct Options {
    std::wstring playlist;
    std::wstring output;
    std::optional<REFERENCE_TIME> duration;  // 0 or less keeps the playlist's DefaultDuration
    std::optional<REFERENCE_TIME> fade;      // 0 switches the fade-out off
    std::optional<REFERENCE_TIME> start;
    bool mediaFoundation = false;  // through the Source Reader rather than a DirectShow graph
    bool help = false;
};

// An argument that cannot be used; lsplay ends with exit code 2.
struct UsageError {
    std::wstring message;
};

extern const wchar_t kUsage[];

// Throws UsageError.
Options ParseCommandLine(int argc, wchar_t** argv);
