#pragma once
// What the decoder libraries' aacdec_open_adts shares: only an ADTS stream is opened, and the
// handle names an instance only once it is open.

#include <cstdint>
#include <new>

#include "AdtsHeader.h"

namespace rbdec {

constexpr int kFailure = 1;

// A new Decoder behind *handle once open(decoder) succeeds (0); kFailure with *handle null when
// the data is no ADTS, memory runs out or open fails, after close(decoder) for one it made.
template <typename Decoder, typename Open, typename Close>
int OpenInstance(void** handle, const unsigned char* data, int32_t size, Open open, Close close) {
    if (handle == nullptr) {
        return kFailure;
    }
    *handle = nullptr;
    if (!IsAdtsHeader(data, size)) {
        return kFailure;
    }
    auto* decoder = new (std::nothrow) Decoder();
    if (decoder == nullptr) {
        return kFailure;
    }
    bool opened = false;
    try {
        opened = open(*decoder);
    } catch (const std::bad_alloc&) {
        opened = false;
    }
    if (!opened) {
        close(decoder);
        return kFailure;
    }
    *handle = decoder;
    return 0;
}

}  // namespace rbdec
