#pragma once
// Our class among the filters a host finds through an enumeration of filter monikers, as the
// filter mapper and the system device enumerator give them.

#include <string>

#include "FilterModule.h"

// How often filters lists CLSID_LuSeamless (none when filters is null, as an empty category
// gives it); the name it lists the class under goes to *listedName.
int ListingsOfOurClass(IEnumMoniker* filters, std::wstring* listedName);
