/*
 * Moves audio between WAV files and interleaved sample vectors through libsndfile. ReadWav reports
 * failure only through Wav::read, which stays false when the file does not open or gives fewer
 * frames than its header announces. WriteFloatWav returns without a word when the file cannot be
 * opened.
 */
#include "WavFiles.h"

#include <sndfile.h>

std::vector<float> Wav::Floats() const {
    std::vector<float> out;
    out.reserve(values.size());
    for (std::int16_t v : values) {
        // -32768 becomes -1.0, and 32767 just under 1.0.
        out.push_back(static_cast<float>(v) / 32768.0f);
    }
    return out;
}

Wav ReadWav(const std::string& path) {
    Wav wav;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        return wav;
    }
    wav.channels = static_cast<unsigned>(info.channels);
    wav.sampleRate = static_cast<unsigned>(info.samplerate);
    wav.format = info.format;
    // A frame holds one value per channel: 100 stereo frames need 200 values.
    wav.values.resize(static_cast<std::size_t>(info.frames) * wav.channels);
    wav.read = sf_readf_short(file, wav.values.data(), info.frames) == info.frames;
    sf_close(file);
    return wav;
}

void WriteFloatWav(const std::string& path, const std::vector<float>& samples, unsigned channels,
                   unsigned sampleRate, const std::string& title) {
    SF_INFO info{};
    info.channels = static_cast<int>(channels);
    info.samplerate = static_cast<int>(sampleRate);
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file != nullptr) {
        if (!title.empty()) {
            sf_set_string(file, SF_STR_TITLE, title.c_str());
        }
        sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
        sf_close(file);
    }
}
