#pragma once
// The header packets at the start of an Ogg stream of one logical bitstream (Vorbis: three,
// Opus: two), and the stream with its headers replaced: the pages after them are kept, their
// sequence numbers and checksums made anew.

#include <optional>
#include <string>
#include <vector>

namespace loops {

struct OggHeaders {
    std::vector<std::string> packets;
    std::size_t audioOffset = 0;  // the first page after the last header packet's page
};

// The first `count` packets; none when the stream is no Ogg of one logical bitstream whose
// headers end on a page's end.
std::optional<OggHeaders> ReadOggHeaders(const std::string& file, std::size_t count);

// file with its header pages replaced by pages that carry `packets`; headers as read.
std::string ReplaceOggHeaders(const std::string& file, const OggHeaders& headers,
                              const std::vector<std::string>& packets);

}  // namespace loops
