#pragma once
// Registration of the module's classes: the COM server keys and the filter mapper's records.

#include "DirectShow.h"

// The module's instance handle, recorded by its entry point; registration finds the module's
// path through it.
extern HINSTANCE g_hInst;

// TRUE registers every class of g_Templates, FALSE removes them again.
HRESULT AMovieDllRegisterServer2(BOOL registering);
