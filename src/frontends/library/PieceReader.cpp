/*
 * Hands out a playlist's piece as whole frames in buffers of the caller's size, whatever the size
 * of the engine's blocks. Open must succeed first, as it sets the channels and sample rate the
 * rest divides by. Reading copies from the current block and refills when less than a frame is
 * left; values, filled and handedOut describe that block and count single values, not frames. An
 * end or a failure lasts until a seek drops the block and starts the counting again.
 */
#include "PieceReader.h"

#include <algorithm>
#include <cstring>

#include "ConvertToPcm16.h"
#include "DisplayText.h"
#include "FailureReasons.h"
#include "Pcm16Delivery.h"
#include "Platform.h"

namespace {

luseamless_status StartStatus(StartStep step) {
    switch (step) {
        case StartStep::None:
            break;
        case StartStep::DecoderLibrary:
            return LUSEAMLESS_ERROR_DECODER_LIBRARY;
        case StartStep::PlaylistUnreadable:
            return LUSEAMLESS_ERROR_PLAYLIST_UNREADABLE;
        case StartStep::PlaylistRefused:
            return LUSEAMLESS_ERROR_PLAYLIST_REFUSED;
        case StartStep::SampleFile:
            return LUSEAMLESS_ERROR_SAMPLE_FILE;
        case StartStep::LengthNotCovered:
            return LUSEAMLESS_ERROR_LENGTH_NOT_COVERED;
        case StartStep::NoStreamFormat:
            return LUSEAMLESS_ERROR_NO_STREAM_FORMAT;
    }
    return LUSEAMLESS_OK;
}

// ReadFrames picks between the two overloads by its output type. count is in values and must fit
// 32 bits here.
void Put(const float* values, std::size_t count, std::int16_t* out) {
    ConvertToPcm16(values, static_cast<std::int32_t>(count), out);
}

void Put(const float* values, std::size_t count, float* out) {
    std::memcpy(out, values, count * sizeof(float));
}

}  // namespace

Outcome PieceReader::Open(const std::string& playlist) {
    path = playlist;
    const StartResult started = engine.Start(platform::AnsiToWide(path).c_str(), 0, 0);
    // Returns before opened is set, which is what makes the library refuse later calls.
    if (started.failed != StartStep::None) {
        return {StartStatus(started.failed), StartFailureText(path, started)};
    }
    opened = true;
    // The pin takes its format once, from the intro's first header.
    channels = engine.StreamChannels();
    sampleRate = engine.StreamSampleRate();
    // Room for a full pin buffer and the part frame before it, which is at most channels - 1
    // values, so that joining them need not reallocate.
    joined.reserve(static_cast<std::size_t>(Pcm16BufferBytes(channels) / kPcm16BytesPerValue) +
                   channels);
    return {};
}

Outcome PieceReader::SetDuration(REFERENCE_TIME duration) {
    if (duration <= 0) {
        return {LUSEAMLESS_ERROR_INVALID_ARGUMENT, "a length of " + FormatSeconds(duration) +
                                                       " cannot be arranged: it must be above 0"};
    }
    if (engine.Rearrange(duration)) {
        return {};
    }
    // Rearrange fails in two ways, told apart by whether the engine took over the new duration. If
    // not, the length could not be covered, and a StartResult is filled in to reuse the wording of
    // a failed start.
    if (engine.RequestedDuration() != duration) {
        StartResult uncovered = StartResult::Failed(StartStep::LengthNotCovered, {});
        uncovered.length = duration;
        return {LUSEAMLESS_ERROR_LENGTH_NOT_COVERED, StartFailureText(path, uncovered)};
    }
    // Arranged, but the first file no longer opens: nothing can be read.
    failure = {LUSEAMLESS_ERROR_PLAYBACK, PlaybackFailure(path, 0.0)};
    // Stored as well as returned: while failure is set Refill delivers nothing, and reads keep
    // returning it.
    return failure;
}

Outcome PieceReader::SetFade(REFERENCE_TIME fade) {
    if (fade < 0) {
        return {LUSEAMLESS_ERROR_INVALID_ARGUMENT,
                "a fade of " + FormatSeconds(fade) + " cannot be played: it must be 0 or more"};
    }
    engine.SetFadingDuration(fade);
    return {};
}

// Worked out from the engine on each call, so it follows a new duration at once.
std::int64_t PieceReader::LengthFrames() const {
    return FramesBefore(engine.RequestedDuration(), sampleRate);
}

Outcome PieceReader::Read(std::int16_t* frames, std::size_t capacity, std::size_t& read) {
    return ReadFrames(frames, capacity, read);
}

Outcome PieceReader::Read(float* frames, std::size_t capacity, std::size_t& read) {
    return ReadFrames(frames, capacity, read);
}

// Fills the buffer from as many blocks as it takes. An end or failure is returned only when no
// frame was copied: if decoding fails after 300 of 1024 frames, this call returns 300 with success
// and the next one the failure.
template <typename Value>
Outcome PieceReader::ReadFrames(Value* frames, std::size_t capacity, std::size_t& read) {
    touched = true;
    read = 0;
    if (capacity == 0) {
        return {};
    }
    while (read < capacity) {
        // The division leaves out a part frame: in stereo, 1 value left gives 0 whole frames and
        // leads to a refill.
        const std::size_t whole = (filled - handedOut) / channels;
        if (whole == 0) {
            if (!Refill()) {
                break;
            }
            // Counted again, since a delivered block may still not complete a frame.
            continue;
        }
        const std::size_t taken = std::min(whole, capacity - read);
        Put(values + handedOut, taken * channels, frames + read * channels);
        handedOut += taken * channels;
        read += taken;
        framesSinceStart += static_cast<std::int64_t>(taken);
    }
    if (read > 0) {
        return {};
    }
    if (failure.status != LUSEAMLESS_OK) {
        return failure;
    }
    return {LUSEAMLESS_END, {}};
}

bool PieceReader::Refill() {
    if (ended || failure.status != LUSEAMLESS_OK) {
        return false;
    }
    // A block may end inside a frame: its values wait for the rest.
    if (values == joined.data()) {
        // Erased in place, because a vector must not be assigned from its own elements.
        joined.erase(joined.begin(), joined.begin() + static_cast<std::ptrdiff_t>(handedOut));
    } else {
        joined.assign(values + handedOut, values + filled);
    }
    DecodedBlock block{};
    Pcm16Block delivered;
    switch (DeliverBlock(engine, Pcm16BufferBytes(channels), block, delivered)) {
        case Pcm16Delivery::Delivered:
            handedOut = 0;
            if (joined.empty()) {
                values = block.samples;
                filled = static_cast<std::size_t>(block.sampleCount);
            } else {
                // In stereo, 1 value left and 2048 new ones make 2049: 1024 frames, with 1 value
                // left again. The data pointer is taken afterwards, as inserting may move the
                // storage.
                joined.insert(joined.end(), block.samples, block.samples + block.sampleCount);
                values = joined.data();
                filled = joined.size();
            }
            return true;
        case Pcm16Delivery::EndOfStream:
        case Pcm16Delivery::BlockTooLarge:
            // The filter's stream ends there too; a part frame left is no audio.
            ended = true;
            // filled and handedOut stay as they were, so a later read again finds no whole frame
            // and stops at the check above.
            return false;
        case Pcm16Delivery::Failed:
            break;
    }
    // After a seek to 10 s, 22050 frames read at 44100 Hz give 10.5 s.
    const double reached = ReferenceTimeToSeconds(startTime) +
                           static_cast<double>(framesSinceStart) / static_cast<double>(sampleRate);
    failure = {LUSEAMLESS_ERROR_PLAYBACK, PlaybackFailure(path, reached)};
    return false;
}

// A refused time leaves the position and the buffered values as they were.
Outcome PieceReader::SeekTime(REFERENCE_TIME time) {
    touched = true;
    if (time < 0) {
        return {LUSEAMLESS_ERROR_OUT_OF_RANGE,
                "cannot start at " + FormatSeconds(time) + ": the piece begins at 0 s"};
    }
    if (time > Length()) {
        return {LUSEAMLESS_ERROR_OUT_OF_RANGE, "cannot start at " + FormatSeconds(time) +
                                                   ": the piece lasts " + FormatSeconds(Length())};
    }
    return MoveTo(time);
}

Outcome PieceReader::SeekFrame(std::int64_t frame) {
    touched = true;
    if (frame < 0 || frame > LengthFrames()) {
        return {LUSEAMLESS_ERROR_OUT_OF_RANGE, "cannot start at frame " + std::to_string(frame) +
                                                   ": the piece has " +
                                                   std::to_string(LengthFrames()) + " frames"};
    }
    // MoveTo knows the end by equality with Length(), which a time computed from the frame number
    // might miss, so the end frame is given that exact time.
    return MoveTo(frame == LengthFrames() ? Length() : FrameStartTime(frame, sampleRate));
}

Outcome PieceReader::MoveTo(REFERENCE_TIME time) {
    // The pointer, the joined values and both counts go together, so that Refill carries nothing
    // over from the old position.
    values = nullptr;
    joined.clear();
    filled = 0;
    handedOut = 0;
    failure = {};
    startTime = time;
    startFrame = FramesBefore(time, sampleRate);
    framesSinceStart = 0;
    // The end itself lies in no entry of a piece that ends with its arrangement.
    ended = time == Length();
    // At the end the engine is not asked to move. If it cannot go elsewhere, the old block is
    // already gone, and reads return the stored failure until another seek.
    if (!ended && !engine.Seek(time)) {
        failure = {LUSEAMLESS_ERROR_SEEK, SeekFailure(engine, time)};
        return failure;
    }
    return {};
}
