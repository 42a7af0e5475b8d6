// The one definition of the filter's own GUIDs; the platform's come from its libraries.
#include "DirectShow.h"

#include <initguid.h>

#include "ILuSeamless.h"
