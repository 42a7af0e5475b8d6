// A decoder library that lacks two of the three entry points.
#include "rbdec.h"

extern "C" RBDEC_API int aacdec_open_adts(void**, const unsigned char*, int32_t, const void*) {
    return 1;
}
