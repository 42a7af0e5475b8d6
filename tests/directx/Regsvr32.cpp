/*
 * Runs regsvr32 silently as a child process, waits for it and hands back its exit code.
 */
#include "Regsvr32.h"

#include <windows.h>

int RunRegsvr32(const std::wstring& options, const std::wstring& module,
                const std::wstring& regsvr32) {
    // The quotes keep paths with spaces whole.
    std::wstring command = L"\"" + regsvr32 + L"\" /s " + options + L" \"" + module + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return -1;
    }
    DWORD exitCode = 0;
    // A child still running after 60 seconds is ended and reported as -1, like one that never
    // started.
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.hProcess, &exitCode)) {
        TerminateProcess(process.hProcess, 1);
        exitCode = static_cast<DWORD>(-1);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}
