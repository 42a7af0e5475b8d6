/*
 * Loads the recorder's file as 16-bit values and measures how much of an expected render appears
 * in it unbroken, counted from the render's first value.
 */
#include "SinkRecording.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

std::vector<std::int16_t> SinkRecording() {
    const char* unixPath = std::getenv("LUSEAMLESS_SINK_RECORDING");
    if (unixPath == nullptr) {
        return {};
    }
    // Wine maps drive Z: to the Unix root by default, so /tmp/a becomes Z:\tmp\a.
    std::string path = std::string("Z:") + unixPath;
    std::replace(path.begin(), path.end(), '/', '\\');
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    // An odd last byte is left out: 5 bytes give 2 values.
    std::vector<std::int16_t> values(bytes.size() / 2);
    std::copy_n(bytes.data(), values.size() * 2, reinterpret_cast<char*>(values.data()));
    return values;
}

std::size_t LongestPlayed(const std::vector<std::int16_t>& played, std::size_t from,
                          const std::vector<std::int16_t>& expected) {
    // Leading zeros would match any silence, so the search looks for up to 256 values from the
    // first nonzero one.
    const auto sounding =
        std::find_if(expected.begin(), expected.end(), [](std::int16_t v) { return v != 0; });
    const auto lead = sounding - expected.begin();
    const auto probe = std::min<std::ptrdiff_t>(256, expected.end() - sounding);
    std::size_t longest = 0;
    auto cursor = played.begin() + static_cast<std::ptrdiff_t>(from);
    for (;;) {
        cursor = std::search(cursor, played.end(), sounding, sounding + probe);
        if (cursor == played.end()) {
            return longest;
        }
        // The comparison starts lead values before the hit: with a lead of 100, a hit at 5000 is
        // compared from 4900.
        if (cursor - played.begin() >= lead) {
            const auto start = cursor - lead;
            const auto length = std::min(expected.end() - expected.begin(), played.end() - start);
            const auto end =
                std::mismatch(expected.begin(), expected.begin() + length, start).first;
            longest = std::max(longest, static_cast<std::size_t>(end - expected.begin()));
        }
        ++cursor;
    }
}
