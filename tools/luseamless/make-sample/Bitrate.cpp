/*
 * Turns the text of --bitrate into bits per second, refusing malformed text and rates outside
 * kLeastBitrate to kMostBitrate.
 */
#include "Bitrate.h"

#include <cstdlib>

#include "ToolErrors.h"

namespace {

constexpr long kLeastBitrate = 16000;
constexpr long kMostBitrate = 1000000;

}  // namespace

int BitrateOption(const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    long scale = 1;
    if (end != text.c_str() && (*end == 'k' || *end == 'K')) {
        scale = 1000;
        ++end;
    }
    // Dividing the limit instead of multiplying the value keeps huge input from overflowing: with
    // k the limit is 1000, so "1001k" is refused.
    if (end == text.c_str() || *end != '\0' || value <= 0 || value > kMostBitrate / scale) {
        throw UsageError("--bitrate: \"" + text + "\" is not a bit rate such as 192k");
    }
    if (value * scale < kLeastBitrate) {
        std::string hint = "write kilobits with k, such as 192k";
        // The hint appears only if adding k would give an accepted rate: "192" suggests 192k,
        // while "5" would be 5000 and gets the general hint.
        if (scale == 1 && value * 1000 >= kLeastBitrate && value * 1000 <= kMostBitrate) {
            hint = "did you mean " + text + "k?";
        }
        throw UsageError("--bitrate: " + text + " is " + std::to_string(value * scale) +
                         " bit/s, below the least usable " + std::to_string(kLeastBitrate / 1000) +
                         " kbit/s; " + hint);
    }
    return static_cast<int>(value * scale);
}
