/*
 * Validates an encode request and lays out the interleaved signal that the encoder reads.
 * CheckRequest comes first, because BuildEncoderInput relies on a nonzero channel count and on
 * whole sample frames. The layout has a fixed-length pre-roll, so the content starts at the same
 * sample frame however much real signal precedes it.
 */
#include "EncoderInput.h"

#include <algorithm>
#include <iterator>

namespace authoring {

namespace {

constexpr unsigned kMaxChannels = 6;  // channel_configuration 1 to 6 names the channel count
constexpr unsigned kSampleRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                     22050, 16000, 12000, 11025, 8000,  7350};

}  // namespace

bool CheckFormat(unsigned channels, unsigned rate, std::string& error) {
    if (channels == 0 || channels > kMaxChannels) {
        error = "a sample file cannot carry " + std::to_string(channels) +
                " channels; it carries 1 to " + std::to_string(kMaxChannels);
        return false;
    }
    if (std::find(std::begin(kSampleRates), std::end(kSampleRates), rate) !=
        std::end(kSampleRates)) {
        return true;
    }
    error = "a sample file cannot carry " + std::to_string(rate) + " Hz; it carries ";
    for (unsigned r : kSampleRates) {
        // Comparing values to find the last entry works because no rate occurs twice in the table.
        error += std::to_string(r) + (r == kSampleRates[std::size(kSampleRates) - 1] ? "" : ", ");
    }
    error += " Hz (resample the input to one of them)";
    return false;
}

bool CheckRequest(const SampleEncodeRequest& request, std::string& error) {
    const unsigned ch = request.channels;
    // Must stay first: it rejects zero channels, and the checks below divide by the channel count.
    if (!CheckFormat(ch, request.sampleRate, error)) {
        return false;
    }
    if (request.bitrate <= 0) {
        error = "bit rate must be positive";
        return false;
    }
    if (request.content.size() % ch != 0 || request.before.size() % ch != 0 ||
        request.after.size() % ch != 0) {
        error = "signal is not a whole number of sample frames";
        return false;
    }
    if (static_cast<std::int64_t>(request.content.size() / ch) < kShortestContent) {
        error = "content must be at least " + std::to_string(kShortestContent) + " samples long";
        return false;
    }
    return true;
}

EncoderInput BuildEncoderInput(const SampleEncodeRequest& request) {
    const std::size_t ch = request.channels;
    // Counted in floats, not sample frames. Stereo with 1000 frames before the cut: min(2000, 576
    // * 2) = 1152 floats are real, and 3200 - 1152 = 2048 zeros, 1024 per channel, go in front of
    // them.
    const std::size_t realPreRoll =
        std::min(request.before.size(), static_cast<std::size_t>(kRealPreRollSamples) * ch);
    const std::size_t trailing =
        std::min(request.after.size(), static_cast<std::size_t>(kMaxTrailingSamples) * ch);

    EncoderInput input;
    input.contentSamples = static_cast<std::int64_t>(request.content.size() / ch);
    input.trailingSamples = static_cast<std::int64_t>(trailing / ch);
    std::vector<float>& s = input.samples;
    s.reserve(static_cast<std::size_t>(kPreRollSamples) * ch + request.content.size() + trailing);
    s.assign(static_cast<std::size_t>(kPreRollSamples) * ch - realPreRoll, 0.0f);
    // Takes the end of the earlier signal, the part that touches the content, so the join is
    // continuous.
    s.insert(s.end(), request.before.end() - static_cast<std::ptrdiff_t>(realPreRoll),
             request.before.end());
    s.insert(s.end(), request.content.begin(), request.content.end());
    // Takes the start of the later signal, for the same reason; it is empty when nothing follows.
    s.insert(s.end(), request.after.begin(),
             request.after.begin() + static_cast<std::ptrdiff_t>(trailing));
    return input;
}

}  // namespace authoring
