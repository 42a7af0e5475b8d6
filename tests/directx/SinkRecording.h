#pragma once
// What reached the null sink of the private sound server that RealTimeGraph.sh starts and
// records, for the real-time tests of the filter's graph and of Media Foundation's player.

#include <cstddef>
#include <cstdint>
#include <vector>

// The 16-bit values the sink has played so far, from the recorder's file
// (LUSEAMLESS_SINK_RECORDING); empty without one.
std::vector<std::int16_t> SinkRecording();

// How many of the expected values the sink played in one run after `from`: the longest run
// that starts where the piece's first sounding values were played (a restart may replay a
// little of the piece's start that was still buffered).
std::size_t LongestPlayed(const std::vector<std::int16_t>& played, std::size_t from,
                          const std::vector<std::int16_t>& expected);
