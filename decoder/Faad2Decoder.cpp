// The decoder library's three entry points on FAAD2. A block points into its instance's own
// output (FAAD2's buffer of that instance, which it only ever writes), so it stays valid and
// writable until the next call, and reports the stream's own channel count: FAAD2 widens mono
// to two identical channels, of which one is kept.
#include <neaacdec.h>

#include <cstdint>
#include <new>
#include <vector>

#include "OpenInstance.h"
#include "rbdec.h"

namespace {

using rbdec::IsAdtsHeader;
using rbdec::kFailure;

struct RbDecoder {
    NeAACDecHandle faad = nullptr;
    uint32_t streamChannels = 0;  // channel_configuration of the first header
    uint32_t sampleRate = 0;
    std::vector<unsigned char> input;  // FAAD2 takes its input through a non-const pointer
    std::vector<float> output;         // the kept channel of a widened mono stream
    // The last call's output: FAAD2's own buffer of this instance, or `output`.
    float* samples = nullptr;
    std::size_t sampleCount = 0;
};

uint32_t ChannelConfiguration(const unsigned char* header) {
    return ((header[2] & 1u) << 2) | (header[3] >> 6);
}

void CloseDecoder(RbDecoder* decoder) {
    if (decoder->faad != nullptr) {
        NeAACDecClose(decoder->faad);
    }
    delete decoder;
}

bool OpenDecoder(RbDecoder& decoder, const unsigned char* data, int32_t size) {
    decoder.faad = NeAACDecOpen();
    if (decoder.faad == nullptr) {
        return false;
    }
    NeAACDecConfigurationPtr config = NeAACDecGetCurrentConfiguration(decoder.faad);
    config->outputFormat = FAAD_FMT_FLOAT;
    config->downMatrix = 0;
    if (NeAACDecSetConfiguration(decoder.faad, config) == 0) {
        return false;
    }
    decoder.input.assign(data, data + size);
    unsigned long rate = 0;
    unsigned char channels = 0;
    if (NeAACDecInit(decoder.faad, decoder.input.data(), static_cast<unsigned long>(size), &rate,
                     &channels) < 0) {
        return false;
    }
    decoder.streamChannels = ChannelConfiguration(data);
    if (decoder.streamChannels == 0) {
        decoder.streamChannels = channels;
    }
    decoder.sampleRate = static_cast<uint32_t>(rate);
    decoder.output.reserve(1024 * 8);
    return decoder.streamChannels != 0 && decoder.sampleRate != 0;
}

// Takes FAAD2's output as it is, or one channel of it for a widened mono stream.
bool KeepOutput(RbDecoder& decoder, float* decoded, const NeAACDecFrameInfo& info) {
    const uint32_t faadChannels = info.channels;
    const unsigned long values = info.samples;
    if (faadChannels == 0 || values % faadChannels != 0) {
        return false;
    }
    const bool widenedMono = decoder.streamChannels == 1 && faadChannels == 2 && info.ps == 0;
    const uint32_t outChannels = widenedMono ? 1 : faadChannels;
    const unsigned long frames = values / faadChannels;
    if (widenedMono) {
        decoder.output.resize(frames);
        for (unsigned long i = 0; i < frames; ++i) {
            decoder.output[i] = decoded[i * faadChannels];
        }
        decoder.samples = decoder.output.data();
        decoder.sampleCount = frames;
    } else {
        decoder.samples = decoded;
        decoder.sampleCount = values;
    }
    decoder.streamChannels = outChannels;
    if (info.samplerate != 0) {
        decoder.sampleRate = static_cast<uint32_t>(info.samplerate);
    }
    return true;
}

}  // namespace

extern "C" RBDEC_API int aacdec_open_adts(void** handle, const unsigned char* data, int32_t size,
                                          const void*) {
    // FAAD2 accepts any bytes at all; only ADTS is ours to open.
    return rbdec::OpenInstance<RbDecoder>(
        handle, data, size,
        [data, size](RbDecoder& decoder) { return OpenDecoder(decoder, data, size); },
        CloseDecoder);
}

extern "C" RBDEC_API int aacdec_decode_frame(void* handle, const unsigned char* frame,
                                             int32_t length, DecodedBlock* block, const void*) {
    auto* decoder = static_cast<RbDecoder*>(handle);
    if (decoder == nullptr || block == nullptr || !IsAdtsHeader(frame, length)) {
        return kFailure;
    }
    try {
        decoder->input.assign(frame, frame + length);
        NeAACDecFrameInfo info{};
        auto* decoded = static_cast<float*>(NeAACDecDecode(
            decoder->faad, &info, decoder->input.data(), static_cast<unsigned long>(length)));
        if (info.error != 0) {
            return kFailure;
        }
        if (decoded == nullptr || info.samples == 0) {
            // Start-up: nothing yet, but the format is known.
            decoder->samples = nullptr;
            decoder->sampleCount = 0;
        } else if (!KeepOutput(*decoder, decoded, info)) {
            return kFailure;
        }
    } catch (const std::bad_alloc&) {
        return kFailure;
    }
    block->samples = decoder->samples;
    block->sampleCount = static_cast<int32_t>(decoder->sampleCount);
    block->channels = decoder->streamChannels;
    block->sampleRate = decoder->sampleRate;
    return 0;
}

extern "C" RBDEC_API int aacdec_close(void* handle) {
    if (handle != nullptr) {
        CloseDecoder(static_cast<RbDecoder*>(handle));
    }
    return 0;
}
