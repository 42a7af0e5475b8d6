// CLSID_LuSeamless and IID_ILuSeamless, defined once for the whole program.
#include <initguid.h>

#include "ILuSeamless.h"
