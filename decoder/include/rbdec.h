#ifndef RBDEC_H
#define RBDEC_H
/* The AAC decoder library's three entry points, plain C names, default C calling convention. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One decoded frame: interleaved floats at full scale +-1.0, owned by the decoder instance and
   valid (and writable) until the next call with the same handle. */
typedef struct DecodedBlock {
    float* samples;
    int32_t sampleCount; /* values of all channels together */
    uint32_t channels;
    uint32_t sampleRate;
} DecodedBlock;

/* Size of the reserved block passed to opening and decoding; nothing is read back from it. */
#define RBDEC_RESERVED_SIZE 64

#if defined(_WIN32) && defined(RBDEC_BUILDING)
#define RBDEC_API __declspec(dllexport)
#elif defined(RBDEC_BUILDING)
#define RBDEC_API __attribute__((visibility("default")))
#else
#define RBDEC_API
#endif

/* Opens a decoder on the first bytes of an ADTS file without consuming them. 0 on success. */
RBDEC_API int aacdec_open_adts(void** handle, const unsigned char* data, int32_t size,
                               const void* reserved);
/* Decodes one whole ADTS frame, header included. The first call after opening yields no
   samples, every later one 1024 per channel. 0 on success. */
RBDEC_API int aacdec_decode_frame(void* handle, const unsigned char* frame, int32_t length,
                                  DecodedBlock* block, const void* reserved);
RBDEC_API int aacdec_close(void* handle);

typedef int (*AacdecOpenAdtsFunction)(void**, const unsigned char*, int32_t, const void*);
typedef int (*AacdecDecodeFrameFunction)(void*, const unsigned char*, int32_t, DecodedBlock*,
                                         const void*);
typedef int (*AacdecCloseFunction)(void*);

#ifdef __cplusplus
}
#endif

#endif
