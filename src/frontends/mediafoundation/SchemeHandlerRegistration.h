#pragma once
// The scheme handler's entry among Media Foundation's scheme handlers, in the machine's part of
// the registry as a process of the module's bitness sees it: the 32-bit module's under
// WOW6432Node on 64-bit Windows, as for its class.

#include <windows.h>

// HKLM\SOFTWARE\Microsoft\Windows Media Foundation\SchemeHandlers\luseamless: with the value
// named by the handler's class identifier.
HRESULT RegisterSchemeHandler();
// Removes that value, and the scheme's key once nothing else is in it. Nothing to remove is no
// failure.
HRESULT UnregisterSchemeHandler();
