/*
 * Reads the numbers in a sequence text as a person would, by runs of digits, and sets them beside
 * the ids the loader took.
 */
#include "SequenceTextReview.h"

#include <cctype>

namespace {

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

SequenceTextReading ReviewSequenceText(const std::string& text, const std::vector<SampleId>& read) {
    SequenceTextReading reading;
    reading.read = read;
    reading.singleSeparators = true;
    std::size_t at = 0;
    std::size_t previousEnd = 0;
    while (at < text.size()) {
        const bool signedNumber =
            (text[at] == '-' || text[at] == '+') && at + 1 < text.size() && IsDigit(text[at + 1]);
        // A sign belongs to a number only with a digit right after it; otherwise it counts as a
        // separator.
        if (!IsDigit(text[at]) && !signedNumber) {
            ++at;
            continue;
        }
        const std::size_t begin = at;
        at += signedNumber ? 1 : 0;
        while (at < text.size() && IsDigit(text[at])) {
            ++at;
        }
        const std::size_t gap = begin - previousEnd;
        // The first number must start the text, and each later one must stand exactly one
        // character after the last. In "1, 2" the gap is 2, and in "1-2" it is 0, because the sign
        // belongs to the second number; both clear the flag.
        if (reading.written.empty() ? gap != 0 : gap != 1) {
            reading.singleSeparators = false;
        }
        reading.written.push_back(IntegerValue(text.substr(begin, at - begin).c_str()));
        previousEnd = at;
    }
    // One character may follow the last number. Text without numbers passes only if it is at most
    // one character long.
    if (text.size() - previousEnd > 1) {
        reading.singleSeparators = false;
    }
    reading.readsAsWritten = reading.read == reading.written;
    for (std::size_t i = 0; i < reading.written.size(); ++i) {
        reading.suggestion += (i == 0 ? "" : ",") + std::to_string(reading.written[i]);
    }
    return reading;
}

std::string IdList(const std::vector<SampleId>& ids) {
    if (ids.empty()) {
        return "no ids";
    }
    std::string list;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        list += (i == 0 ? "" : " ") + std::to_string(ids[i]);
    }
    return list;
}
