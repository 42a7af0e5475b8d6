#pragma once
// The calls of a call-order fuzzer on the filter: what a host may do to it in any order, drawn
// from a seed, and written as text that reads back into the same calls, so that a sequence that
// failed can be run again.

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

enum class CallKind {
    // Calls that change the filter or its graph: carried out alone and checked against what the
    // filter reports before and after.
    Load,
    Duration,        // SetRequestedDuration(first)
    Fade,            // SetFadingDuration(first)
    Connect,         // the pin to the grabber, the grabber to the renderer
    Disconnect,      // both connections
    Run,             // through the graph
    Pause,           // through the graph
    Stop,            // through the graph
    PinSeek,         // a start through the pin (with the times returned when second is 1)
    PinSeekAndStop,  // a start and a stop through the pin
    PinStop,         // a stop through the pin
    GraphSeek,       // a start through the graph
    Rate,            // through the pin
    NewGraph,        // the graph let go of in whatever state, and the filter put in a new one
    // Calls that only ask or take references: made beside the other host thread's calls.
    Ask,          // the current file, a meta entry and the seeking state
    Reference,    // one more reference to interface number first of the filter or its pin
    Unreference,  // lets go of the held reference number first (modulo those held)
};

struct Call {
    CallKind kind = CallKind::Ask;
    std::int64_t first = 0;
    std::int64_t second = 0;
    double rate = 0.0;
};

// True for the calls that run alone.
bool ChangesTheFilter(CallKind kind);

// The next call of a host thread.
Call DrawCall(std::mt19937& random);

// "duration 50000000", "rate 2", "load", ...: one call as text, and back.
std::string CallText(const Call& call);
std::optional<Call> ParseCall(const std::string& text);
// Calls separated by ';'; nothing when one of them does not read.
std::optional<std::vector<Call>> ParseCalls(const std::string& text);
