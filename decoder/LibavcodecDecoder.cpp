// The decoder library's three entry points on libavcodec's AAC decoder, with the contract of the
// FAAD2 one: the first call after opening yields nothing (the decoder still takes the frame, as
// FAAD2 does, so both deliver their samples from the second frame on), every instance owns its
// interleaved float output, and a stream keeps its own channel count.
extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "OpenInstance.h"
#include "rbdec.h"

namespace {

using rbdec::IsAdtsHeader;
using rbdec::kFailure;

struct AvDecoder {
    AVCodecContext* context = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    bool firstCallDone = false;
    std::vector<unsigned char> input;  // a packet's data needs padding behind it
    // Sized once for the largest frame seen and reused: only its first outputValues hold the
    // last call's output.
    std::vector<float> output;
    std::size_t outputValues = 0;
};

int32_t FrameLength(const unsigned char* header) {
    return ((header[3] & 0x03) << 11) | (header[4] << 3) | (header[5] >> 5);
}

void CloseDecoder(AvDecoder* decoder) {
    av_frame_free(&decoder->frame);
    av_packet_free(&decoder->packet);
    avcodec_free_context(&decoder->context);
    delete decoder;
}

bool OpenDecoder(AvDecoder& decoder) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
    if (codec == nullptr) {
        return false;
    }
    decoder.context = avcodec_alloc_context3(codec);
    decoder.packet = av_packet_alloc();
    decoder.frame = av_frame_alloc();
    if (decoder.context == nullptr || decoder.packet == nullptr || decoder.frame == nullptr) {
        return false;
    }
    decoder.context->thread_count = 1;
    // The library has no log: the decoder's messages are moved below every level shown.
    decoder.context->log_level_offset = AV_LOG_TRACE;
    return avcodec_open2(decoder.context, codec, nullptr) == 0;
}

// Interleaves the decoded frame into the instance's buffer; planar or packed floats only.
bool KeepOutput(AvDecoder& decoder) {
    const AVFrame& frame = *decoder.frame;
    const int channels = frame.ch_layout.nb_channels;
    const auto format = static_cast<AVSampleFormat>(frame.format);
    if (channels <= 0 || (format != AV_SAMPLE_FMT_FLTP && format != AV_SAMPLE_FMT_FLT)) {
        return false;
    }
    const std::size_t samples = static_cast<std::size_t>(frame.nb_samples);
    const std::size_t stride = static_cast<std::size_t>(channels);
    decoder.outputValues = samples * stride;
    if (decoder.output.size() < decoder.outputValues) {
        decoder.output.resize(decoder.outputValues);
    }
    float* out = decoder.output.data();
    if (format == AV_SAMPLE_FMT_FLT || channels == 1) {
        const auto* in = reinterpret_cast<const float*>(frame.extended_data[0]);
        std::copy(in, in + decoder.outputValues, out);
    } else if (channels == 2) {
        // The common case, in a loop the compiler turns into vector shuffles.
        const auto* left = reinterpret_cast<const float*>(frame.extended_data[0]);
        const auto* right = reinterpret_cast<const float*>(frame.extended_data[1]);
        for (std::size_t i = 0; i < samples; ++i) {
            out[2 * i] = left[i];
            out[2 * i + 1] = right[i];
        }
    } else {
        for (std::size_t c = 0; c < stride; ++c) {
            const auto* in = reinterpret_cast<const float*>(frame.extended_data[c]);
            for (std::size_t i = 0; i < samples; ++i) {
                out[i * stride + c] = in[i];
            }
        }
    }
    return true;
}

// Sends one frame and takes what the decoder gives for it; false on a decoding error.
bool DecodeOne(AvDecoder& decoder, const unsigned char* data, int32_t length) {
    const std::size_t size = static_cast<std::size_t>(length);
    if (decoder.input.size() < size + AV_INPUT_BUFFER_PADDING_SIZE) {
        decoder.input.resize(size + AV_INPUT_BUFFER_PADDING_SIZE);
    }
    std::copy(data, data + size, decoder.input.begin());
    std::fill_n(decoder.input.begin() + length, AV_INPUT_BUFFER_PADDING_SIZE, 0);
    decoder.packet->data = decoder.input.data();
    decoder.packet->size = length;
    const int sent = avcodec_send_packet(decoder.context, decoder.packet);
    decoder.packet->data = nullptr;
    decoder.packet->size = 0;
    if (sent < 0) {
        return false;
    }
    decoder.outputValues = 0;
    const int received = avcodec_receive_frame(decoder.context, decoder.frame);
    if (received == AVERROR(EAGAIN)) {
        return true;
    }
    if (received < 0 || decoder.frame->decode_error_flags != 0) {
        return false;
    }
    const bool kept = KeepOutput(decoder);
    av_frame_unref(decoder.frame);
    return kept;
}

}  // namespace

extern "C" RBDEC_API int aacdec_open_adts(void** handle, const unsigned char* data, int32_t size,
                                          const void*) {
    return rbdec::OpenInstance<AvDecoder>(handle, data, size, OpenDecoder, CloseDecoder);
}

extern "C" RBDEC_API int aacdec_decode_frame(void* handle, const unsigned char* frame,
                                             int32_t length, DecodedBlock* block, const void*) {
    auto* decoder = static_cast<AvDecoder*>(handle);
    // A frame cut short, or with bytes behind it, is not one whole frame.
    if (decoder == nullptr || block == nullptr || !IsAdtsHeader(frame, length) ||
        FrameLength(frame) != length) {
        return kFailure;
    }
    try {
        if (!DecodeOne(*decoder, frame, length)) {
            return kFailure;
        }
    } catch (const std::bad_alloc&) {
        return kFailure;
    }
    if (!decoder->firstCallDone) {
        decoder->firstCallDone = true;
        decoder->outputValues = 0;
    }
    const AVCodecContext& context = *decoder->context;
    block->samples = decoder->outputValues == 0 ? nullptr : decoder->output.data();
    block->sampleCount = static_cast<int32_t>(decoder->outputValues);
    block->channels = static_cast<uint32_t>(context.ch_layout.nb_channels);
    block->sampleRate = static_cast<uint32_t>(context.sample_rate);
    return 0;
}

extern "C" RBDEC_API int aacdec_close(void* handle) {
    if (handle != nullptr) {
        CloseDecoder(static_cast<AvDecoder*>(handle));
    }
    return 0;
}
