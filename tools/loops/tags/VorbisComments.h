#pragma once
// Vorbis comments, the KEY=value tags of Ogg Vorbis, Opus and FLAC: the structure after each
// format's own prefix (vendor string, count, fields, all lengths 32-bit little-endian).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace loops {

struct VorbisComments {
    std::string vendor;
    std::vector<std::string> fields;  // "KEY=value"
};

// Reads the structure at bytes[at...]; `at` moves past it. None when it is cut short.
std::optional<VorbisComments> ParseVorbisComments(const std::string& bytes, std::size_t& at);
std::string SerializeVorbisComments(const VorbisComments& comments);

// The value of the first field whose key is one of keys, ignoring case.
std::optional<std::string> FieldValue(const VorbisComments& comments,
                                      const std::vector<std::string>& keys);
// Removes every field whose key is one of keys, ignoring case.
void RemoveFields(VorbisComments& comments, const std::vector<std::string>& keys);

// Little-endian integers in a byte string.
std::uint32_t ReadLe32(const std::string& bytes, std::size_t at);
void AppendLe32(std::string& bytes, std::uint32_t value);

}  // namespace loops
