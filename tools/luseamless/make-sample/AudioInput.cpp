/*
 * Reads a whole audio file into interleaved floats. ReadAudio first lets libsndfile open the path
 * itself; if that fails, ffmpeg decodes the file to a WAV image in memory, which libsndfile then
 * reads through the callbacks below. Both ways end in ReadOpened, which drains the handle, closes
 * it and checks that nothing was cut short. Failures leave as CommandFailure with the path in the
 * text.
 */
#include "AudioInput.h"

#include <sndfile.h>

#include <cstring>
#include <fstream>

#include "FfmpegDecoding.h"
#include "ToolErrors.h"

namespace {

// A WAV image in memory for libsndfile's virtual I/O.
struct MemoryFile {
    // Only a reference, so the vector must outlive every use of the handle opened on it.
    const std::vector<unsigned char>& bytes;
    sf_count_t at = 0;
};

sf_count_t Length(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    // Any whence other than SEEK_CUR and SEEK_END counts from the start. A target outside 0 to
    // Length is refused and leaves the position alone; Length itself is allowed, as the end of the
    // data.
    const sf_count_t base = whence == SEEK_CUR ? file->at : whence == SEEK_END ? Length(user) : 0;
    if (base + offset < 0 || base + offset > Length(user)) {
        return -1;
    }
    file->at = base + offset;
    return file->at;
}

sf_count_t Read(void* destination, sf_count_t count, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    // Clamped to what is left, so a read at the end copies nothing and returns 0, which libsndfile
    // takes as the end.
    const sf_count_t n = std::min(count, Length(user) - file->at);
    std::memcpy(destination, file->bytes.data() + file->at, static_cast<std::size_t>(n));
    file->at += n;
    return n;
}

// The image is opened for reading only; this fills the slot in SF_VIRTUAL_IO.
sf_count_t Write(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t Tell(void* user) {
    return static_cast<MemoryFile*>(user)->at;
}

// Takes over the handle: it is closed here, before either failure is thrown, and callers must not
// use it again.
AudioContent ReadOpened(SNDFILE* file, const SF_INFO& info, const std::string& path) {
    AudioContent content;
    content.channels = static_cast<unsigned>(info.channels);
    content.sampleRate = static_cast<unsigned>(info.samplerate);
    if (const char* title = sf_get_string(file, SF_STR_TITLE); title != nullptr) {
        content.title = title;
    }
    // A WAV image from a pipe declares no length, so read to its end rather than to a count.
    std::vector<float> block(static_cast<std::size_t>(65536) * content.channels);
    for (;;) {
        const sf_count_t read = sf_readf_float(file, block.data(), 65536);
        if (read <= 0) {
            break;
        }
        // read counts frames while the vector counts values: 100 stereo frames append 200 floats.
        // The last block is usually partial, so the rest of block is stale and stays out.
        content.samples.insert(content.samples.end(), block.begin(),
                               block.begin() + read * info.channels);
    }
    // Fetched before sf_close, after which the handle can no longer be asked.
    const int error = sf_error(file);
    sf_close(file);
    if (error != SF_ERR_NO_ERROR) {
        throw CommandFailure("cannot read " + path + ": " + sf_error_number(error));
    }
    // SF_COUNT_MAX stands for an undeclared length, which leaves nothing to compare with.
    if (info.frames != SF_COUNT_MAX && content.Frames() < info.frames) {
        throw CommandFailure("cannot read " + path + ": it ends early");
    }
    return content;
}

}  // namespace

AudioContent ReadAudio(const std::string& path) {
    // Tried first so that a missing or forbidden file gets the system's reason rather than a
    // decoder's.
    if (!std::ifstream(path, std::ios::binary)) {
        throw CommandFailure("cannot read " + path + ": " + std::strerror(errno));
    }
    SF_INFO info{};
    if (SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info); file != nullptr) {
        return ReadOpened(file, info, path);
    }
    std::vector<unsigned char> wav;
    std::string error;
    if (!authoring::DecodeToWav(path, wav, error)) {
        throw CommandFailure("cannot read " + path +
                             ": neither libsndfile nor ffmpeg decodes it (" + error + ")");
    }
    MemoryFile memory{wav};
    SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    // Cleared again because the failed sf_open may have written to it, and libsndfile expects a
    // zero format when opening to read.
    info = SF_INFO{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (file == nullptr) {
        throw CommandFailure("cannot read " + path +
                             ": ffmpeg's decoding of it is no WAV: " + sf_strerror(nullptr));
    }
    return ReadOpened(file, info, path);
}
