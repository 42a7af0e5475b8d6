#pragma once
// The loops of a WAV file's `smpl` chunk (sampler information: per loop a type, 0 forward,
// and its first and last sample frame), read and written in the file's own bytes.

#include <cstdint>
#include <optional>
#include <string>

namespace loops {

struct SamplerLoop {
    std::int64_t start = 0;
    std::int64_t end = 0;  // exclusive: the chunk's last frame + 1
};

// The first forward loop of the file's smpl chunk, if it has one.
std::optional<SamplerLoop> FirstForwardLoop(const std::string& wav);

// The file with its smpl chunk replaced by one that holds the forward loop [start, end).
bool WithSamplerLoop(const std::string& wav, std::int64_t start, std::int64_t end,
                     std::string& written, std::string& error);

}  // namespace loops
