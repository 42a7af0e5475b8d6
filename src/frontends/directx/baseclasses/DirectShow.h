#pragma once
// The platform's DirectShow declarations, included the same way everywhere: without
// NO_DSHOW_STRSAFE, dshow.h pulls in strsafe.h, which poisons lstrcpyW and _snwprintf.

#ifndef NO_DSHOW_STRSAFE
#define NO_DSHOW_STRSAFE
#endif
#include <dshow.h>
