#pragma once
// Points and ranges in a source track from the command line: seconds ("6.196") or sample
// frames with the suffix f ("273263f"); a range "START:END" holds START up to, not including,
// END.

#include <cstdint>
#include <string>

struct TimePoint {
    bool inFrames = false;
    double seconds = 0.0;
    std::int64_t frame = 0;

    // The frame the point names at the rate: seconds round to the nearest frame.
    std::int64_t FrameAt(unsigned sampleRate) const;
};

struct TimeRange {
    TimePoint start;
    TimePoint end;
};

// False when text is no point.
bool ParseTimePoint(const std::string& text, TimePoint& point);

// A UsageError naming the option when text is no range.
TimeRange RangeOption(const std::string& option, const std::string& text);

// The range's frames, or a CommandFailure naming what when it is empty or reaches past the
// track's frames.
struct FrameRange {
    std::int64_t begin;
    std::int64_t end;
};
FrameRange ResolveRange(const std::string& what, const TimeRange& range, unsigned sampleRate,
                        std::int64_t trackFrames);
