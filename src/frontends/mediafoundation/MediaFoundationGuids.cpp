// CLSID_LuSeamlessSchemeHandler, defined once for the module.
#include <initguid.h>

#include "LuSeamlessMediaFoundation.h"
