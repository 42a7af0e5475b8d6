#include <cstdlib>

#include "ScalableAudioDocument.h"

std::int32_t IntegerValue(const char* text) {
    long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<std::int32_t>(value);
}

std::vector<SampleId> ReadSequenceText(const std::string& text) {
    std::vector<SampleId> ids;
    // An offset, not a pointer: the last step may go several bytes past the end of the text.
    std::size_t at = 0;
    while (at < text.size()) {
        SampleId v = IntegerValue(text.c_str() + at);
        ids.push_back(v);
        // The width of each id is inferred from its value, not found from separators.
        if (v >= 1000) {
            at += 5;
        } else if (v >= 100) {
            at += 4;
        } else if (v >= 10) {
            at += 3;
        } else {
            at += 2;
        }
    }
    return ids;
}
