#pragma once
// What the module's registration leaves in a Wine prefix, seen as a host sees it: regsvr32 run
// on the module, the class's keys under HKEY_CLASSES_ROOT and creation by class identifier.

#include <map>
#include <string>
#include <vector>

#include "FilterModule.h"
#include "Regsvr32.h"

extern const wchar_t kClassKey[];    // CLSID\{...} of CLSID_LuSeamless
extern const wchar_t kFilterName[];  // the name registered for it

// A key below HKEY_CLASSES_ROOT: its values (REG_SZ as their text, REG_DWORD as "dword:N" in
// decimal, other types as "<type N>"; the default value under "") and the names of its subkeys.
struct ClassesKey {
    bool exists = false;
    std::map<std::wstring, std::wstring> values;
    std::vector<std::wstring> subkeys;
};
ClassesKey ReadClassesKey(const std::wstring& path);

// CoCreateInstance(CLSID_LuSeamless) as a host calls it; S_OK only for a filter of that class.
HRESULT CreateByClass();
