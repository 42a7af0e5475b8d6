#include "PlaylistStream.h"

#include <algorithm>

#include "FailureReasons.h"
#include "FrameTimes.h"
#include "OutroWarning.h"
#include "Platform.h"
#include "ReferenceTime.h"

#if G_BYTE_ORDER != G_LITTLE_ENDIAN
#error "the element delivers the engine's values in host order as S16LE and F32LE"
#endif

namespace {

// Frames a buffer holds: several blocks, so that GStreamer's work for each buffer adds next to
// nothing to the decoding. 8192 frames are 186 ms at 44.1 kHz.
constexpr std::uint64_t kBufferFrames = 8192;
// The most a block the pin's buffer takes can hold.
constexpr std::uint64_t kBlockFramesAtMost = kPcm16BufferBytesPerChannel / kPcm16BytesPerValue;

const char* StepName(StartStep step) {
    switch (step) {
        case StartStep::None:
            break;
        case StartStep::DecoderLibrary:
            return "binding the decoder library";
        case StartStep::PlaylistUnreadable:
            return "reading the playlist";
        case StartStep::PlaylistRefused:
            return "loading the playlist";
        case StartStep::SampleFile:
            return "opening a sample file";
        case StartStep::LengthNotCovered:
            return "arranging the length";
        case StartStep::NoStreamFormat:
            return "taking the stream format";
    }
    return "starting";
}

// The GStreamer error a failed start is reported as: where the fault lies decides the domain.
StreamFailure Reported(const std::string& location, const StartResult& result) {
    StreamFailure failure{GST_STREAM_ERROR, GST_STREAM_ERROR_FORMAT,
                          StartFailureText(location, result), StepName(result.failed)};
    if (!result.element.empty()) {
        failure.debug += std::string(", element <") + result.element + ">";
    }
    if (result.row > 0) {
        failure.debug += " at " + std::to_string(result.row) + ":" + std::to_string(result.column);
    }
    switch (result.failed) {
        case StartStep::DecoderLibrary:
            failure.domain = GST_LIBRARY_ERROR;
            failure.code = GST_LIBRARY_ERROR_INIT;
            break;
        case StartStep::PlaylistUnreadable:
        case StartStep::SampleFile:
            failure.domain = GST_RESOURCE_ERROR;
            failure.code = GST_RESOURCE_ERROR_OPEN_READ;
            break;
        case StartStep::PlaylistRefused:
            failure.code = GST_STREAM_ERROR_WRONG_TYPE;
            break;
        case StartStep::LengthNotCovered:
            failure.domain = GST_RESOURCE_ERROR;
            failure.code = GST_RESOURCE_ERROR_SETTINGS;
            break;
        case StartStep::NoStreamFormat:
        case StartStep::None:
            break;
    }
    return failure;
}

}  // namespace

bool PlaylistStream::Start(const PlaylistSettings& settings, StreamFailure& failure) {
    location = settings.location;
    if (location.empty()) {
        failure = {GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_FOUND,
                   "no playlist to play: set the location property", "no location"};
        return false;
    }
    // Only 0 asks for the playlist's default: a length shorter than the engine's unit is one.
    const REFERENCE_TIME presetDuration =
        settings.duration == 0
            ? 0
            : std::max<REFERENCE_TIME>(
                  1, static_cast<REFERENCE_TIME>(settings.duration / kNanosecondsPerUnit));
    const StartResult started =
        engine.Start(platform::AnsiToWide(location).c_str(), presetDuration, 0);
    if (started.failed != StartStep::None) {
        failure = Reported(location, started);
        return false;
    }
    if (settings.fade >= 0) {
        engine.SetFadingDuration(settings.fade / kNanosecondsPerUnit);
    }
    // The pin takes its format once, from the intro's first header.
    channels = engine.StreamChannels();
    rate = engine.StreamSampleRate();
    return true;
}

std::uint64_t PlaylistStream::EndFrame() const {
    // The engine ends the piece after the whole frames of its requested duration.
    return gst_util_uint64_scale_int(static_cast<guint64>(engine.RequestedDuration()),
                                     static_cast<gint>(rate), static_cast<gint>(kUnitsPerSecond));
}

GstClockTime PlaylistStream::Length() const {
    return FrameTime(EndFrame(), rate);
}

std::string PlaylistStream::UnheardOutro() const {
    return UnheardOutroWarning(engine);
}

PlaylistStream::Next PlaylistStream::Produce(GstBuffer*& buffer, StreamFailure& failure) {
    if (failed) {
        failure = std::move(deferredFailure);
        deferredFailure = StreamFailure();
        return Next::Failure;
    }
    if (ended) {
        return discont ? Next::EmptySegment : Next::End;
    }
    untouched = false;
    const std::size_t bytesPerFrame =
        channels * (floatValues ? sizeof(float) : sizeof(std::int16_t));
    buffer = gst_buffer_new_allocate(nullptr, kBufferFrames * bytesPerFrame, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    std::uint64_t frames = 0;
    // Whole blocks while another one surely fits.
    while (frames + kBlockFramesAtMost <= kBufferFrames) {
        const std::uint64_t at = nextFrame + frames;
        if (at >= stopFrame) {
            ended = true;
            break;
        }
        std::int64_t values = 0;
        const Pcm16Delivery delivery = NextBlock(map.data + frames * bytesPerFrame, values);
        if (delivery == Pcm16Delivery::Failed) {
            // What was delivered before goes out first.
            failed = true;
            deferredFailure = {GST_STREAM_ERROR, GST_STREAM_ERROR_DECODE,
                               PlaybackFailure(location, static_cast<double>(at) / rate),
                               "producing a block"};
            break;
        }
        if (delivery != Pcm16Delivery::Delivered) {
            ended = true;
            break;
        }
        // Only whole frames are audio; a last block may end inside one.
        frames +=
            std::min<std::uint64_t>(static_cast<std::uint64_t>(values) / channels, stopFrame - at);
    }
    gst_buffer_unmap(buffer, &map);
    if (frames == 0) {
        gst_buffer_unref(buffer);
        buffer = nullptr;
        if (failed) {
            return Produce(buffer, failure);
        }
        return discont ? Next::EmptySegment : Next::End;
    }
    gst_buffer_set_size(buffer, static_cast<gssize>(frames * bytesPerFrame));
    const GstClockTime begin = FrameTime(nextFrame, rate);
    GST_BUFFER_PTS(buffer) = begin;
    GST_BUFFER_DURATION(buffer) = FrameTime(nextFrame + frames, rate) - begin;
    GST_BUFFER_OFFSET(buffer) = nextFrame;
    GST_BUFFER_OFFSET_END(buffer) = nextFrame + frames;
    if (discont) {
        GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DISCONT);
        discont = false;
    }
    nextFrame += frames;
    return Next::Buffer;
}

Pcm16Delivery PlaylistStream::NextBlock(std::uint8_t* out, std::int64_t& values) {
    // The 16-bit values and the end of the stream are the pin's.
    const std::int64_t pinBufferBytes = Pcm16BufferBytes(channels);
    Pcm16Block block;
    const Pcm16Delivery delivery =
        floatValues
            ? DeliverFloatBlock(engine, reinterpret_cast<float*>(out), pinBufferBytes, block)
            : DeliverPcm16Block(engine, reinterpret_cast<std::int16_t*>(out), pinBufferBytes,
                                block);
    values = block.values;
    return delivery;
}

bool PlaylistStream::Seek(GstClockTime start, GstClockTime stop, StreamFailure& failure) {
    const REFERENCE_TIME target = static_cast<REFERENCE_TIME>(start / kNanosecondsPerUnit);
    // The segment's duration keeps a start at the end at most; there the piece is over.
    const bool atEnd = start >= Length();
    // The opening segment starts where the engine already stands.
    const bool moves = !atEnd && !(untouched && start == 0);
    if (moves && !engine.Seek(target)) {
        failed = true;
        failure = {GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_SEEK, SeekFailure(engine, target),
                   "seeking"};
        return false;
    }
    failed = false;
    ended = atEnd;
    untouched = false;
    nextFrame = FrameAt(start, rate);
    stopFrame = GST_CLOCK_TIME_IS_VALID(stop) ? FramesBefore(stop, rate) : UINT64_MAX;
    discont = true;
    return true;
}
