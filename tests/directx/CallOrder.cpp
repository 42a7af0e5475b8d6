/*
 * Draws random host calls from a generator and converts them to text and back. The table kKinds
 * serves all three jobs: its weights steer DrawCall, and its names are what CallText writes and
 * ParseCall looks up. Which numbers follow a name is decided by the switches in CallText and
 * ParseCall, which must agree for a printed sequence to read back. A generator in the same state
 * gives the same calls, but changing the table or the number of draws per call changes what a seed
 * produces.
 */
#include "CallOrder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <sstream>

#include "ReferenceTime.h"

namespace {

constexpr std::int64_t kSecond = kUnitsPerSecond;
constexpr std::int64_t kLongest = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kShortest = std::numeric_limits<std::int64_t>::min();

struct KindEntry {
    CallKind kind;
    const char* name;
    int weight;  // how often it is drawn, against the others
};

// Names must be unique and free of spaces and semicolons, since ParseCall reads one word and
// ParseCalls splits at ';'. A kind missing here is never drawn and has no text.
constexpr KindEntry kKinds[] = {
    {CallKind::Load, "load", 3},
    {CallKind::Duration, "duration", 10},
    {CallKind::Fade, "fade", 3},
    {CallKind::Connect, "connect", 6},
    {CallKind::Disconnect, "disconnect", 5},
    {CallKind::Run, "run", 6},
    {CallKind::Pause, "pause", 4},
    {CallKind::Stop, "stop", 6},
    {CallKind::PinSeek, "pin-seek", 6},
    {CallKind::PinSeekAndStop, "pin-seek-stop", 3},
    {CallKind::PinStop, "pin-stop", 3},
    {CallKind::GraphSeek, "graph-seek", 5},
    {CallKind::Rate, "rate", 4},
    {CallKind::NewGraph, "new-graph", 1},
    {CallKind::Ask, "ask", 6},
    {CallKind::Reference, "reference", 4},
    {CallKind::Unreference, "unreference", 4},
};

// Both ends are included, and low must not exceed high. The standard leaves the algorithm of the
// distribution open, so one seed may give other calls with another standard library.
std::int64_t Uniform(std::mt19937& random, std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(random);
}

template <typename T, std::size_t Count>
T Pick(std::mt19937& random, const T (&values)[Count]) {
    return values[static_cast<std::size_t>(Uniform(random, 0, Count - 1))];
}

// Lengths a host may ask for: mostly ones the playlist fills, and the edges.
std::int64_t DrawLength(std::mt19937& random) {
    const std::int64_t negative[] = {-1, -kSecond, kShortest};
    const std::int64_t unfillable[] = {1'000'000'000 * kSecond, kLongest};
    const std::int64_t percent = Uniform(random, 0, 99);
    // The thresholds add up: 12 percent negative, 6 percent zero, 6 percent too long to fill, and
    // the other 76 percent between a tenth of a second and a minute.
    if (percent < 12) {
        return Pick(random, negative);
    }
    if (percent < 18) {
        return 0;
    }
    if (percent < 24) {
        return Pick(random, unfillable);
    }
    return Uniform(random, kSecond / 10, 60 * kSecond);
}

// Starts: mostly within or just beyond the lengths drawn, and the edges.
std::int64_t DrawStart(std::mt19937& random) {
    const std::int64_t negative[] = {-1, -kSecond, kShortest};
    const std::int64_t percent = Uniform(random, 0, 99);
    if (percent < 10) {
        return Pick(random, negative);
    }
    if (percent < 16) {
        // Far beyond any ordinary length drawn, which ends at 60 seconds.
        return 1000000 * kSecond;
    }
    // Reaching to 70 seconds, starts can fall past the end of even the longest ordinary length.
    return Uniform(random, 0, 70 * kSecond - 1);
}

}  // namespace

bool ChangesTheFilter(CallKind kind) {
    return kind != CallKind::Ask && kind != CallKind::Reference && kind != CallKind::Unreference;
}

Call DrawCall(std::mt19937& random) {
    int total = 0;
    for (const KindEntry& entry : kKinds) {
        total += entry.weight;
    }
    // Walks the table, taking off weights until the number falls inside an entry. The weights
    // total 79, so drawn is 0 to 78; 14 passes load (11 left) and duration (1 left) and lands on
    // fade, whose weight is 3.
    int drawn = static_cast<int>(Uniform(random, 0, total - 1));
    Call call;
    for (const KindEntry& entry : kKinds) {
        if (drawn < entry.weight) {
            call.kind = entry.kind;
            break;
        }
        drawn -= entry.weight;
    }
    switch (call.kind) {
        case CallKind::Duration:
            call.first = DrawLength(random);
            break;
        case CallKind::Fade:
            // The range starts below zero so that negative fades are tried too.
            call.first = Uniform(random, -kSecond, 10 * kSecond);
            break;
        case CallKind::PinSeek:
            call.first = DrawStart(random);
            call.second = Uniform(random, 0, 1);
            break;
        case CallKind::PinSeekAndStop:
            call.first = DrawStart(random);
            // Drawn independently of the start, so the stop may lie before it.
            call.second = Uniform(random, 0, 70 * kSecond);
            break;
        case CallKind::PinStop:
            call.first = Uniform(random, 0, 70 * kSecond);
            break;
        case CallKind::GraphSeek:
            call.first = DrawStart(random);
            break;
        case CallKind::Rate: {
            // Zero, negative and not-a-number rates are drawn as often as the ordinary ones.
            const double rates[] = {0.5, 1.0, 1.5,  2.0,
                                    4.0, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN()};
            call.rate = Pick(random, rates);
            break;
        }
        case CallKind::Reference:
            call.first = Uniform(random, 0, 8);
            break;
        case CallKind::Unreference:
            call.first = Uniform(random, 0, 15);
            break;
        default:
            break;
    }
    return call;
}

std::string CallText(const Call& call) {
    std::ostringstream text;
    for (const KindEntry& entry : kKinds) {
        if (entry.kind == call.kind) {
            text << entry.name;
        }
    }
    switch (call.kind) {
        case CallKind::Duration:
        case CallKind::Fade:
        case CallKind::PinStop:
        case CallKind::GraphSeek:
        case CallKind::Reference:
        case CallKind::Unreference:
            text << ' ' << call.first;
            break;
        case CallKind::PinSeek:
        case CallKind::PinSeekAndStop:
            text << ' ' << call.first << ' ' << call.second;
            break;
        case CallKind::Rate:
            // Written by hand because a stream's text for NaN varies between libraries, while
            // ParseCall accepts exactly "nan".
            if (std::isnan(call.rate)) {
                text << " nan";
            } else {
                // The stream's default six digits reproduce the drawn rates exactly.
                text << ' ' << call.rate;
            }
            break;
        default:
            break;
    }
    return text.str();
}

// Gives nothing for an unknown name or for a number that is missing or unreadable.
std::optional<Call> ParseCall(const std::string& text) {
    std::istringstream words(text);
    std::string name;
    words >> name;
    const auto entry = std::find_if(std::begin(kKinds), std::end(kKinds),
                                    [&](const KindEntry& e) { return name == e.name; });
    if (entry == std::end(kKinds)) {
        return std::nullopt;
    }
    Call call;
    call.kind = entry->kind;
    switch (call.kind) {
        case CallKind::Duration:
        case CallKind::Fade:
        case CallKind::PinStop:
        case CallKind::GraphSeek:
        case CallKind::Reference:
        case CallKind::Unreference:
            words >> call.first;
            break;
        case CallKind::PinSeek:
        case CallKind::PinSeekAndStop:
            words >> call.first >> call.second;
            break;
        case CallKind::Rate: {
            // Not a number does not read as a double.
            std::string rate;
            words >> rate;
            char* end = nullptr;
            call.rate = rate == "nan" ? std::numeric_limits<double>::quiet_NaN()
                                      : std::strtod(rate.c_str(), &end);
            // strtod must have used the whole word: "2x" stops at the x, and a missing rate leaves
            // an empty word where nothing is read. For "nan" end is still null, so that test has
            // to come first.
            if (rate != "nan" && (end == rate.c_str() || *end != '\0')) {
                return std::nullopt;
            }
            break;
        }
        default:
            break;
    }
    // Reaching the end of the text is no failure here, so "load" and "duration 5" pass while
    // "duration" alone does not.
    if (words.fail()) {
        return std::nullopt;
    }
    return call;
}

std::optional<std::vector<Call>> ParseCalls(const std::string& text) {
    std::vector<Call> calls;
    std::istringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ';')) {
        // Blank parts are skipped, so a trailing ';' does no harm and an empty text gives an empty
        // list rather than nothing.
        if (part.find_first_not_of(' ') == std::string::npos) {
            continue;
        }
        const std::optional<Call> call = ParseCall(part);
        if (!call) {
            return std::nullopt;
        }
        calls.push_back(*call);
    }
    return calls;
}
