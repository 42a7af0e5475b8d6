#include <cerrno>
#include <climits>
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
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end) {
        SampleId v = IntegerValue(p);
        ids.push_back(v);
        // The width of each id is inferred from its value, not found from separators.
        if (v >= 1000) {
            p += 5;
        } else if (v >= 100) {
            p += 4;
        } else if (v >= 10) {
            p += 3;
        } else {
            p += 2;
        }
    }
    return ids;
}
