/*
 * Reads a whole audio file into memory as interleaved floats, with its channel count and sample
 * rate.
 */
#include "WavReader.h"

#include <sndfile.h>

#include "ToolErrors.h"

WavContent ReadWav(const std::string& path) {
    // libsndfile wants the format field to be zero when a file is opened for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        // There is no handle after a failed open, so the null argument asks for the library's last
        // general error.
        throw CommandFailure("cannot read " + path + ": " + sf_strerror(nullptr));
    }
    WavContent content;
    content.channels = static_cast<unsigned>(info.channels);
    content.sampleRate = static_cast<unsigned>(info.samplerate);
    content.samples.resize(static_cast<std::size_t>(info.frames) * content.channels);
    // Counts in frames, not values: 1000 stereo frames fill 2000 floats.
    const sf_count_t read = sf_readf_float(file, content.samples.data(), info.frames);
    // Closed before the count is checked, so the exception below does not leave the file open.
    sf_close(file);
    if (read != info.frames) {
        throw CommandFailure("cannot read " + path + ": it ends early");
    }
    return content;
}
