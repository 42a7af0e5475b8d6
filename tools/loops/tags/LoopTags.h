#pragma once
// Loop points that audio files carry: the Vorbis comments LOOPSTART with LOOPLENGTH or LOOPEND
// (also spelled LOOP_START, LOOP-START ...; sample frames, or hh:mm:ss.fff) in Ogg Vorbis, Opus
// (counted at 48 kHz, the rate Opus decodes at) and FLAC files, and the first forward loop of a
// WAV file's `smpl` chunk (whose end is the loop's last frame). Written as LOOPSTART and
// LOOPLENGTH, or as a `smpl` chunk in a WAV file.

#include <cstdint>
#include <optional>
#include <string>

namespace loops {

struct TaggedLoop {
    std::int64_t start = 0;  // sample frames at the decoded rate
    std::int64_t end = 0;    // exclusive
    std::string origin;      // the tags it comes from, for messages
};

struct LoopTagReading {
    std::optional<TaggedLoop> loop;
    std::string problem;  // tags that are there but cannot be used; empty otherwise
};

// The loop in the tags of the file at path, with times converted at sampleRate.
LoopTagReading ReadLoopTags(const std::string& path, unsigned sampleRate);

// Writes a copy of the file at path to output with the loop [start, end) in its tags (replacing
// loop tags it had); false with the reason in error.
bool WriteLoopTags(const std::string& path, const std::string& output, std::int64_t start,
                   std::int64_t end, std::string& error);

// A tag value as sample frames: digits, or [[hh:]mm:]ss[.fff] converted at sampleRate.
std::optional<std::int64_t> ParseLoopPosition(const std::string& text, unsigned sampleRate);

}  // namespace loops
