// A decoder with the library's three entry points whose output names the frame and sample it
// came from, so that positions can be checked to the value. Each frame carries a 32-bit tag
// after its header; the decoder yields nothing for the first frame after opening and 1024
// samples per channel for every later one. Sample i of channel c of a frame tagged t has the
// value t * 1024 + i + c / 8, exact in a float for t below 2048. Built with
// FAKE_DECODER_FAILING_TAG, it fails to decode every frame of that tag, wherever it stands.
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "AdtsHeader.h"
#include "rbdec.h"

namespace {

struct FakeDecoder {
    bool first = true;
    std::vector<float> output;
};

}  // namespace

extern "C" RBDEC_API int aacdec_open_adts(void** handle, const unsigned char* data, int32_t size,
                                          const void*) {
    if (!IsAdtsHeader(data, size)) {
        return 1;
    }
    *handle = new (std::nothrow) FakeDecoder();
    return *handle != nullptr ? 0 : 1;
}

extern "C" RBDEC_API int aacdec_decode_frame(void* handle, const unsigned char* frame,
                                             int32_t length, DecodedBlock* block, const void*) {
    auto* decoder = static_cast<FakeDecoder*>(handle);
    AdtsHeader header;
    if (!ParseAdtsHeader(frame, length, header) || length < kAdtsHeaderSize + 4) {
        return 1;
    }
    std::uint32_t tag = 0;
    std::memcpy(&tag, frame + kAdtsHeaderSize, sizeof(tag));
#ifdef FAKE_DECODER_FAILING_TAG
    if (tag == FAKE_DECODER_FAILING_TAG) {
        return 1;
    }
#endif
    const std::uint32_t channels = header.channelConfiguration;
    const std::uint32_t rate = header.sampleRate;
    block->channels = channels;
    block->sampleRate = rate;
    if (decoder->first) {
        decoder->first = false;
        block->samples = nullptr;
        block->sampleCount = 0;
        return 0;
    }
    decoder->output.resize(1024 * channels);
    for (std::uint32_t i = 0; i < 1024; ++i) {
        for (std::uint32_t c = 0; c < channels; ++c) {
            decoder->output[i * channels + c] =
                static_cast<float>(tag * 1024 + i) + static_cast<float>(c) / 8.0f;
        }
    }
    block->samples = decoder->output.data();
    block->sampleCount = static_cast<int32_t>(decoder->output.size());
    return 0;
}

extern "C" RBDEC_API int aacdec_close(void* handle) {
    delete static_cast<FakeDecoder*>(handle);
    return 0;
}
