#pragma once
// The engine fuzzer's input: a playlist of one to four sample files and a script of engine calls.
//
//   byte 0      bits 0-1: number of sample files - 1; bits 2-4: intro slot; bits 5-7: outro slot
//   byte 1      bits 0-1: id set; bits 2-3: number of sequences
//   bytes 2, 3  default duration and default fading duration (a DurationText code each)
//   sequences   each a count byte n, then n % 8 slot bytes
//   samples     each a 16-bit little-endian length, then that many bytes of the file
//   the rest    the script: three bytes a call, the operation and a 16-bit little-endian argument
//
// Missing bytes read as 0, so every input is a playlist. A slot names a sample file by its index;
// slots beyond the files stand for ids that name no sample, or leave the intro or outro out.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class EngineOperation : std::uint8_t {
    kProduce,  // up to argument % 256 + 1 blocks, until one is not delivered
    kSeek,     // to argument / 65535 of the arranged piece; codes above 0xFF00 are extremes
    kSeekNearBoundary,  // low byte: entry; high byte: signed offset from the entry's start
    kChangeDuration,    // stop, arrange argument / 10 ms (codes above 0xFFF0: extremes), start
    kChangeFade,        // fading duration of argument / 10 ms (codes above 0xFFF0: extremes)
    kRestart,           // stop and start again
    kCount
};

struct EngineCall {
    EngineOperation operation;
    std::uint16_t argument;
};

struct EngineInput {
    int introSlot = 0;
    int outroSlot = 0;
    int idSet = 0;
    std::uint8_t defaultDuration = 0;
    std::uint8_t defaultFadingDuration = 0;
    std::vector<std::vector<int>> sequences;          // at most three, of slots
    std::vector<std::vector<unsigned char>> samples;  // one to four files
    std::vector<EngineCall> script;
};

constexpr int kMaxSampleFiles = 4;
constexpr int kMaxSequences = 3;
constexpr int kMaxSequenceLength = 7;

EngineInput ReadEngineInput(const std::uint8_t* data, std::size_t size);
std::vector<std::uint8_t> WriteEngineInput(const EngineInput& input);

// The SampleId that slot stands for in id set idSet; 0 leaves an intro or outro out.
std::int32_t SlotId(int idSet, int slot, int sampleCount);

// Document text for a duration code: 32nds of a second up to 239, then texts that are no
// ordinary number of seconds (empty, nan, inf, beyond the range of 100 ns units, ...).
std::string DurationText(std::uint8_t code);
