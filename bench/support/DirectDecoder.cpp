/*
 * Cuts ADTS files into frames and feeds them to libavcodec one by one, counting the frames.
 * FrameFile reads a frame into its padded buffer, Decoder decodes from that buffer, and
 * DecodeDirectly makes a new pair for each file and decides when to stop. That decision rests on
 * the sample counts in the frame headers, not on what the decoder returns.
 */
#include "DirectDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cstdio>

#include "ConvertToPcm16.h"

namespace bench {

namespace {

constexpr int kHeaderSize = 7;
// The largest value of the 13-bit length field, so any length Next computes fits the buffer.
constexpr int kMaxFrame = 8191;
// Per channel: what playback leaves out of every file (first frame and priming).
constexpr std::int64_t kStartUpSamples = 2624;

class FrameFile {
  public:
    // A failed open leaves file null; IsOpen must be checked before Next, which reads without
    // testing it.
    explicit FrameFile(const std::string& path) : file(std::fopen(path.c_str(), "rb")) {}
    ~FrameFile() {
        if (file != nullptr) {
            std::fclose(file);
        }
    }
    FrameFile(const FrameFile&) = delete;
    FrameFile& operator=(const FrameFile&) = delete;

    bool IsOpen() const { return file != nullptr; }
    // The next whole frame into frame; false at the end of the file or at bytes that are none.
    bool Next(int& length, int& stampedSamples) {
        // The mask leaves out the MPEG version and CRC bits, so second bytes 0xF1 and 0xF9 both
        // pass.
        if (std::fread(frame, 1, kHeaderSize, file) != kHeaderSize || frame[0] != 0xFF ||
            (frame[1] & 0xF6) != 0xF0) {
            return false;
        }
        // The length includes the header. Bytes 3 to 5 of 0x80, 0x2E, 0x7F give 0 + 368 + 3 = 371.
        length = ((frame[3] & 0x03) << 11) | (frame[4] << 3) | (frame[5] >> 5);
        const int fullness = ((frame[5] & 0x1F) << 6) | (frame[6] >> 2);
        // The 11-bit fullness field is taken as the frame's sample count; all ones means a full
        // 1024.
        stampedSamples = fullness == 0x7FF ? 1024 : fullness;
        // Testing the length first keeps the subtraction from going negative and becoming a huge
        // size. A frame cut short also ends the file.
        return length >= kHeaderSize &&
               std::fread(frame + kHeaderSize, 1, static_cast<std::size_t>(length - kHeaderSize),
                          file) == static_cast<std::size_t>(length - kHeaderSize);
    }

    unsigned char frame[kMaxFrame + AV_INPUT_BUFFER_PADDING_SIZE] = {};

  private:
    std::FILE* file;
};

class Decoder {
  public:
    Decoder() {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
        context = codec == nullptr ? nullptr : avcodec_alloc_context3(codec);
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        // If anything is missing, opened stays false and the destructor frees what was made; the
        // libavcodec free functions accept null pointers.
        if (context != nullptr && packet != nullptr && frame != nullptr) {
            context->thread_count = 1;
            opened = avcodec_open2(context, codec, nullptr) == 0;
        }
    }
    ~Decoder() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    bool IsOpen() const { return opened; }
    // The frame's bytes must be followed by AV_INPUT_BUFFER_PADDING_SIZE readable ones.
    bool Decode(unsigned char* data, int length, DirectOutput output) {
        packet->data = data;
        packet->size = length;
        const int sent = avcodec_send_packet(context, packet);
        // The packet only borrows the caller's bytes, so it must not keep pointing at them.
        packet->data = nullptr;
        packet->size = 0;
        if (sent < 0) {
            return false;
        }
        const int received = avcodec_receive_frame(context, frame);
        // Conversion has to come before the unref, which releases the planes it reads.
        if (received == 0 && output == DirectOutput::kPcm16) {
            ToPcm16();
        }
        av_frame_unref(frame);
        // EAGAIN means the packet was taken but no frame is ready yet, which counts as success.
        return received == 0 || received == AVERROR(EAGAIN);
    }

  private:
    // The stereo frame interleaved and converted as the pin delivers it.
    void ToPcm16() {
        const std::size_t samples = static_cast<std::size_t>(frame->nb_samples);
        // Needs planar float stereo with at most 2048 samples per channel, the room in the arrays
        // below.
        const auto* left = reinterpret_cast<const float*>(frame->extended_data[0]);
        const auto* right = reinterpret_cast<const float*>(frame->extended_data[1]);
        for (std::size_t i = 0; i < samples; ++i) {
            interleaved[2 * i] = left[i];
            interleaved[2 * i + 1] = right[i];
        }
        ConvertToPcm16(interleaved, static_cast<std::int32_t>(2 * samples), pcm);
    }

    float interleaved[2 * 2048];
    std::int16_t pcm[2 * 2048];
    AVCodecContext* context = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    bool opened = false;
};

}  // namespace

std::int64_t DecodeDirectly(const std::vector<std::string>& files, std::int64_t samplesPerChannel,
                            DirectOutput output) {
    std::int64_t frames = 0;
    std::int64_t delivered = 0;
    for (const std::string& path : files) {
        FrameFile file(path);
        if (!file.IsOpen()) {
            return -1;
        }
        Decoder decoder;
        if (!decoder.IsOpen()) {
            return -1;
        }
        std::int64_t stamped = 0;
        int length = 0;
        int samples = 0;
        while (file.Next(length, samples)) {
            if (!decoder.Decode(file.frame, length, output)) {
                return -1;
            }
            ++frames;
            stamped += samples;
            // With 1024-sample frames, two frames deliver nothing and the third brings 3072 - 2624
            // = 448. The clamp keeps a file still in its start-up from reducing what earlier files
            // delivered.
            if (delivered + std::max<std::int64_t>(0, stamped - kStartUpSamples) >=
                samplesPerChannel) {
                return frames;
            }
        }
        delivered += std::max<std::int64_t>(0, stamped - kStartUpSamples);
    }
    // Running out of files before the target is no failure; the count so far is returned.
    return frames;
}

}  // namespace bench
