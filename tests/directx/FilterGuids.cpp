// The filter's own GUIDs for the test programs, which do not link the filter.
#define NO_DSHOW_STRSAFE
#include <dshow.h>

#include <initguid.h>

#include "ILuSeamless.h"
