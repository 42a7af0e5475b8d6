// lsplay: plays a LuSeamless playlist through the registered LuSeamless.ax filter in a DirectShow
// graph, or through Media Foundation's Source Reader by its luseamless: URL, and writes the piece
// to a 16-bit WAV file.
//   lsplay PLAYLIST -o OUT.wav [-d SECONDS] [-f SECONDS] [-s SECONDS] [--media-foundation]
// Exit codes: 0 success, 1 failure, 2 arguments that cannot be used.
#include <cstdio>

#include "ComFailure.h"
#include "CommandLine.h"
#include "ReadToWav.h"
#include "RenderToWav.h"

namespace {

constexpr int kFailureExit = 1;
constexpr int kUsageExit = 2;

const wchar_t kHelp[] =
    L"Plays a LuSeamless playlist through the registered LuSeamless.ax filter and writes the\n"
    L"piece to a 16-bit PCM WAV file.\n"
    L"  -o, --output FILE   the WAV file to write\n"
    L"  -d, --duration S    length of the piece in seconds; 0 or less keeps the playlist's "
    L"default\n"
    L"  -f, --fade S        length of the fade-out in seconds; 0 switches it off\n"
    L"  -s, --start S       write the piece from this time on, in seconds\n"
    L"  -m, --media-foundation\n"
    L"                      read the playlist's luseamless: URL with Media Foundation's Source\n"
    L"                      Reader instead of playing the filter in a DirectShow graph\n"
    L"Register the filter first: regsvr32 LuSeamless.ax\n";

// CoInitializeEx and CoUninitialize around the whole run.
class ComApartment {
  public:
    ComApartment() : result(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {
        Check(result, L"CoInitializeEx");
    }
    ~ComApartment() { CoUninitialize(); }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

  private:
    HRESULT result;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    Options options;
    try {
        options = ParseCommandLine(argc, argv);
    } catch (const UsageError& error) {
        std::fwprintf(stderr, L"lsplay: %ls\n%ls\n", error.message.c_str(), kUsage);
        return kUsageExit;
    }
    if (options.help) {
        std::fwprintf(stdout, L"%ls\n%ls", kUsage, kHelp);
        return 0;
    }
    try {
        ComApartment apartment;
        if (options.mediaFoundation) {
            ReadToWav(options);
        } else {
            RenderToWav(options);
        }
    } catch (const Failure& failure) {
        std::fwprintf(stderr, L"lsplay: %ls\n", failure.message.c_str());
        return kFailureExit;
    }
    return 0;
}
