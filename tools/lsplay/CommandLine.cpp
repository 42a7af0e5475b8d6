/*
 * Reads the arguments once from left to right into Options, or throws UsageError at the first one
 * it cannot use. Times go from text to seconds to 100 ns units, and each step names the option in
 * its error. A repeated option replaces the earlier value, whereas a second playlist is refused.
 * The required arguments are checked only after the loop, so asking for help works without them.
 */
#include "CommandLine.h"

#include <cwchar>

#include "ReferenceTime.h"

const wchar_t kUsage[] =
    L"usage: lsplay PLAYLIST -o OUT.wav [-d SECONDS] [-f SECONDS] [-s SECONDS] "
    L"[--media-foundation]";

namespace {

double Seconds(const std::wstring& option, const std::wstring& text) {
    wchar_t* end = nullptr;
    const double seconds = std::wcstod(text.c_str(), &end);
    // wcstod stops at the first character it cannot use, so "60s" leaves end at the s and is
    // refused. Empty text needs its own test, because there end already points at the terminator.
    if (text.empty() || *end != L'\0') {
        throw UsageError{option + L": \"" + text + L"\" is not a number of seconds"};
    }
    return seconds;
}

// In 100 ns units, rounded down, as the native tool turns seconds into the filter's time.
REFERENCE_TIME Time(const std::wstring& option, double seconds) {
    REFERENCE_TIME time = 0;
    if (!SecondsToReferenceTime(seconds, time)) {
        throw UsageError{option + L": " + std::to_wstring(seconds) + L" is not a usable time"};
    }
    return time;
}

}  // namespace

Options ParseCommandLine(int argc, wchar_t** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::wstring option = argv[i];
        if (option == L"-h" || option == L"--help") {
            options.help = true;
            return options;
        }
        // Must come before the value is fetched below, or this switch would swallow the next
        // argument.
        if (option == L"-m" || option == L"--media-foundation") {
            options.mediaFoundation = true;
            continue;
        }
        // A lone "-" is too short for an option and counts as the playlist.
        if (option.size() < 2 || option[0] != L'-') {
            if (!options.playlist.empty()) {
                throw UsageError{L"one playlist only, not also \"" + option + L"\""};
            }
            options.playlist = option;
            continue;
        }
        // "-d 60", "--duration 60" or "--duration=60".
        std::wstring value;
        const std::size_t equals = option.find(L'=');
        // Only long options split at '=', and at the first one: "--output=a=b.wav" gives
        // "a=b.wav".
        if (option.compare(0, 2, L"--") == 0 && equals != std::wstring::npos) {
            value = option.substr(equals + 1);
            option.erase(equals);
        } else if (i + 1 < argc) {
            // Takes the next argument whatever it looks like, so "-d -1" passes a negative number
            // and "-o -h" names a file.
            value = argv[++i];
        } else {
            throw UsageError{option + L" needs a value"};
        }
        if (option == L"-o" || option == L"--output") {
            options.output = value;
        } else if (option == L"-d" || option == L"--duration") {
            options.duration = Time(L"--duration", Seconds(L"--duration", value));
        } else if (option == L"-f" || option == L"--fade") {
            options.fade = Time(L"--fade", Seconds(L"--fade", value));
        } else if (option == L"-s" || option == L"--start") {
            const double start = Seconds(L"--start", value);
            // Only the start is refused when negative; for the duration, 0 or less has a meaning
            // of its own.
            if (start < 0.0) {
                throw UsageError{L"--start: the piece begins at 0 s"};
            }
            options.start = Time(L"--start", start);
        } else {
            throw UsageError{L"unknown option " + option};
        }
    }
    if (options.playlist.empty()) {
        throw UsageError{L"no playlist given"};
    }
    if (options.output.empty()) {
        throw UsageError{L"no output file given (-o OUT.wav)"};
    }
    return options;
}
