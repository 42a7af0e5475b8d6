/*
 * Parses points and ranges of a track and turns them into sample frames. RangeOption works on text
 * alone and throws UsageError; ResolveRange later needs the track's rate and length and throws
 * CommandFailure. Between the two, a TimePoint remembers which unit it was given in.
 */
#include "TimeRange.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "ToolErrors.h"

namespace {

// Long enough for any track, short enough that seconds times a rate stays exact.
constexpr double kLongestSeconds = 1.0e7;  // about 116 days

}  // namespace

std::int64_t TimePoint::FrameAt(unsigned sampleRate) const {
    // At 44100 Hz, 6.196 s is 273243.6 and becomes frame 273244; a point given in frames ignores
    // the rate.
    return inFrames ? frame : std::llround(seconds * sampleRate);
}

bool ParseTimePoint(const std::string& text, TimePoint& point) {
    // strtoll and strtod would skip leading space and accept a sign, so both are refused first.
    // This also keeps points from being negative, which ResolveRange relies on.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) || text[0] == '+' ||
        text[0] == '-') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    if (text.back() == 'f') {
        const long long frame = std::strtoll(text.c_str(), &end, 10);
        // Parsing must stop exactly at the f. A lone "f" passes that test with no digits read,
        // hence the last condition.
        if (errno != 0 || end != text.c_str() + text.size() - 1 || end == text.c_str()) {
            return false;
        }
        point = {true, 0.0, frame};
        return true;
    }
    const double seconds = std::strtod(text.c_str(), &end);
    // strtod also accepts "nan" and "infinity", which isfinite turns away.
    if (errno != 0 || *end != '\0' || !std::isfinite(seconds) || seconds > kLongestSeconds) {
        return false;
    }
    point = {false, seconds, 0};
    return true;
}

TimeRange RangeOption(const std::string& option, const std::string& text) {
    const std::size_t colon = text.find(':');
    TimeRange range;
    // The first colon splits the text, so in "1:2:3" the end is "2:3" and is refused. A missing
    // side, as in "5:", fails as an empty point.
    if (colon == std::string::npos || !ParseTimePoint(text.substr(0, colon), range.start) ||
        !ParseTimePoint(text.substr(colon + 1), range.end)) {
        throw UsageError(option + ": \"" + text +
                         "\" is not a range START:END in seconds (6.196) or sample frames "
                         "(273263f)");
    }
    return range;
}

FrameRange ResolveRange(const std::string& what, const TimeRange& range, unsigned sampleRate,
                        std::int64_t trackFrames) {
    const FrameRange frames{range.start.FrameAt(sampleRate), range.end.FrameAt(sampleRate)};
    // Compared after rounding: 1.000001:1.000002 at 44100 Hz gives frame 44100 twice and is
    // refused. With this check passed, testing the end alone against the track also bounds the
    // start.
    if (frames.end <= frames.begin) {
        throw CommandFailure(what + ": the range " + std::to_string(frames.begin) +
                             "f:" + std::to_string(frames.end) + "f holds no sample frame");
    }
    if (frames.end > trackFrames) {
        throw CommandFailure(what + ": the range ends at frame " + std::to_string(frames.end) +
                             ", past the track's end at frame " + std::to_string(trackFrames));
    }
    return frames;
}
