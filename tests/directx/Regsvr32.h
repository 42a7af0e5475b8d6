#pragma once
// regsvr32 run on a module, as an installer or a user registers it.

#include <string>

// regsvr32's exit code for "regsvr32 /s [options] module" (0: success), -1 when it cannot run;
// the regsvr32 of the system's own bitness unless another is named.
int RunRegsvr32(const std::wstring& options, const std::wstring& module,
                const std::wstring& regsvr32 = L"regsvr32.exe");
