/*
 * Reads and writes loop points by loading a whole file into memory and telling its container from
 * its first bytes. WAV data goes to the sampler chunk functions; for Ogg and FLAC, reading and
 * writing share one lookup that parses the comments and keeps the bytes around them, so that the
 * file can be rebuilt with changed ones. The audio of Ogg and FLAC files is copied, not encoded
 * anew. Reading tells a file without loop tags (no loop, no problem text) from one whose tags
 * cannot be used.
 */
#include "LoopTags.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "OggHeaders.h"
#include "VorbisComments.h"
#include "WavSampler.h"

namespace loops {

namespace {

const std::vector<std::string> kStartKeys{"LOOPSTART", "LOOP_START", "LOOP-START"};
const std::vector<std::string> kLengthKeys{"LOOPLENGTH", "LOOP_LENGTH", "LOOP-LENGTH"};
const std::vector<std::string> kEndKeys{"LOOPEND", "LOOP_END", "LOOP-END"};

constexpr char kFlacMagic[] = "fLaC";
constexpr int kFlacVorbisComment = 4;
const std::string kVorbisComment("\x03vorbis", 7);
const std::string kOpusTags = "OpusTags";

enum class Container { Unknown, OggVorbis, OggOpus, Flac, Wav };

bool ReadFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings buffered write errors into the result; a failed open shows up too,
    // since the stream then stays in its failed state.
    return static_cast<bool>(out.flush());
}

Container ContainerOf(const std::string& bytes) {
    if (bytes.compare(0, 4, kFlacMagic) == 0) {
        return Container::Flac;
    }
    if (bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 &&
        bytes.compare(8, 4, "WAVE") == 0) {
        return Container::Wav;
    }
    if (bytes.compare(0, 4, "OggS") == 0) {
        // Asking for one packet succeeds only if a page ends right after the first packet, as both
        // Ogg mappings require, and then packets[0] exists.
        const std::optional<OggHeaders> first = ReadOggHeaders(bytes, 1);
        if (first && first->packets[0].compare(0, 7, std::string("\x01vorbis", 7)) == 0) {
            return Container::OggVorbis;
        }
        if (first && first->packets[0].compare(0, 8, "OpusHead") == 0) {
            return Container::OggOpus;
        }
    }
    return Container::Unknown;
}

// The FLAC metadata blocks: their headers' positions, up to the first audio frame.
struct FlacBlock {
    int type;
    std::size_t body;
    std::size_t length;
};

std::optional<std::vector<FlacBlock>> FlacBlocks(const std::string& bytes, std::size_t& audio) {
    std::vector<FlacBlock> blocks;
    std::size_t at = 4;
    for (bool last = false; !last;) {
        if (at + 4 > bytes.size()) {
            return std::nullopt;
        }
        // The top bit marks the last block, the low seven bits give the type and three big-endian
        // bytes the length: 84 00 01 00 is a final comment block of 256 bytes.
        const auto header = static_cast<unsigned char>(bytes[at]);
        last = (header & 0x80) != 0;
        const std::size_t length =
            static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
            static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
            static_cast<unsigned char>(bytes[at + 3]);
        // A block that runs past the file's end voids the whole list, so the body of each returned
        // block lies within the file.
        if (at + 4 + length > bytes.size()) {
            return std::nullopt;
        }
        blocks.push_back({header & 0x7F, at + 4, length});
        at += 4 + length;
    }
    audio = at;
    return blocks;
}

// The comments of a file and where they sit: the packet or block and the prefix before them.
struct CommentPlace {
    Container container = Container::Unknown;
    VorbisComments comments;
    std::optional<OggHeaders> ogg;
    std::size_t packet = 1;  // in ogg->packets
    std::string prefix;      // before the structure in its packet
    std::string suffix;      // after it (Vorbis's framing bit, Opus's extra data)
};

// Gives nothing for WAV and unknown files or when the headers do not parse. A FLAC file without a
// comment block still gives a place with empty comments, so that tags can be added to it.
std::optional<CommentPlace> FindComments(const std::string& bytes) {
    CommentPlace place;
    place.container = ContainerOf(bytes);
    if (place.container == Container::OggVorbis || place.container == Container::OggOpus) {
        const bool opus = place.container == Container::OggOpus;
        // The Vorbis setup packet after the comments is read too, since a rewrite makes new pages
        // for all headers and needs the offset where audio starts.
        place.ogg = ReadOggHeaders(bytes, opus ? 2 : 3);
        if (!place.ogg) {
            return std::nullopt;
        }
        const std::string& packet = place.ogg->packets[1];
        place.prefix = opus ? kOpusTags : kVorbisComment;
        if (packet.compare(0, place.prefix.size(), place.prefix) != 0) {
            return std::nullopt;
        }
        std::size_t at = place.prefix.size();
        std::optional<VorbisComments> comments = ParseVorbisComments(packet, at);
        if (!comments) {
            return std::nullopt;
        }
        place.comments = *comments;
        // What follows the parsed structure is kept byte for byte for a rewrite to append again.
        place.suffix = packet.substr(at);
        return place;
    }
    if (place.container == Container::Flac) {
        std::size_t audio = 0;
        const std::optional<std::vector<FlacBlock>> blocks = FlacBlocks(bytes, audio);
        if (!blocks) {
            return std::nullopt;
        }
        for (const FlacBlock& b : *blocks) {
            if (b.type == kFlacVorbisComment) {
                std::size_t at = b.body;
                // The text is cut at the block's end so that the parser cannot run into the next
                // block, yet begins at the file's start so that b.body stays a valid offset. If
                // several comment blocks parse, the last one wins.
                std::optional<VorbisComments> comments =
                    ParseVorbisComments(bytes.substr(0, b.body + b.length), at);
                if (comments) {
                    place.comments = *comments;
                }
            }
        }
        return place;
    }
    return std::nullopt;
}

std::string FlacWithComments(const std::string& bytes, const VorbisComments& comments) {
    std::size_t audio = 0;
    // Dereferenced without a check: FindComments must have succeeded on these same bytes, which
    // shows that the blocks parse.
    const std::vector<FlacBlock> blocks = *FlacBlocks(bytes, audio);
    const std::string body = SerializeVorbisComments(comments);
    std::vector<std::pair<int, std::string>> kept;
    for (const FlacBlock& b : blocks) {
        if (b.type != kFlacVorbisComment) {
            kept.emplace_back(b.type, bytes.substr(b.body, b.length));
        }
        if (b.type == 0) {  // STREAMINFO comes first; the comments follow it
            kept.emplace_back(kFlacVorbisComment, body);
        }
    }
    std::string out = kFlacMagic;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const std::size_t length = kept[i].second.size();
        // The last-block bit is set afresh because the old last block may have been a dropped
        // comment block: STREAMINFO, comments and a final padding block get 00, 04 and 81.
        out += static_cast<char>((i + 1 == kept.size() ? 0x80 : 0) | kept[i].first);
        out += static_cast<char>(length >> 16 & 0xFF);
        out += static_cast<char>(length >> 8 & 0xFF);
        out += static_cast<char>(length & 0xFF);
        out += kept[i].second;
    }
    out.append(bytes, audio, std::string::npos);
    return out;
}

}  // namespace

// Digits alone count sample frames, so "90" is frame 90 while "90.0" is ninety seconds. Signs and
// blanks are refused.
std::optional<std::int64_t> ParseLoopPosition(const std::string& text, unsigned sampleRate) {
    if (text.empty()) {
        return std::nullopt;
    }
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        // Eighteen digits always fit in 64 bits; longer numbers are refused rather than let stoll
        // throw.
        return text.size() <= 18 ? std::optional<std::int64_t>(std::stoll(text)) : std::nullopt;
    }
    double seconds = 0.0;
    std::size_t from = 0;
    for (int field = 0; field < 3; ++field) {
        const std::size_t colon = text.find(':', from);
        const std::string part =
            text.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        const bool last = colon == std::string::npos;
        const bool plain = !part.empty() && std::all_of(part.begin(), part.end(), [&](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) || (last && c == '.');
        });
        if (!plain || std::count(part.begin(), part.end(), '.') > 1 || part == ".") {
            return std::nullopt;
        }
        // Each further field scales the earlier ones by 60: "1:02.5" at 48000 Hz goes from 1 to
        // 62.5 seconds, which is frame 3000000. Fields above 59 are accepted, so "90:00" is an
        // hour and a half.
        seconds = seconds * 60.0 + std::strtod(part.c_str(), nullptr);
        if (last) {
            return std::llround(seconds * sampleRate);
        }
        from = colon + 1;
    }
    // Reached when the third field is still followed by a colon.
    return std::nullopt;
}

LoopTagReading ReadLoopTags(const std::string& path, unsigned sampleRate) {
    LoopTagReading reading;
    std::string bytes;
    if (!ReadFile(path, bytes)) {
        return reading;
    }
    if (ContainerOf(bytes) == Container::Wav) {
        const std::optional<SamplerLoop> loop = FirstForwardLoop(bytes);
        if (loop) {
            reading.loop = TaggedLoop{loop->start, loop->end, "its smpl chunk"};
        }
        return reading;
    }
    const std::optional<CommentPlace> place = FindComments(bytes);
    if (!place) {
        return reading;
    }
    const std::optional<std::string> start = FieldValue(place->comments, kStartKeys);
    const std::optional<std::string> length = FieldValue(place->comments, kLengthKeys);
    const std::optional<std::string> end = FieldValue(place->comments, kEndKeys);
    if (!start && !length && !end) {
        return reading;
    }
    const std::optional<std::int64_t> first =
        start ? ParseLoopPosition(*start, sampleRate) : std::nullopt;
    if (!first) {
        reading.problem =
            start ? "LOOPSTART \"" + *start + "\" is no position" : "there is no LOOPSTART";
        return reading;
    }
    // A length takes precedence over an end, and an unusable length is reported rather than
    // replaced by LOOPEND. Start 1000 and length 500 give [1000, 1500).
    if (length) {
        const std::optional<std::int64_t> frames = ParseLoopPosition(*length, sampleRate);
        if (!frames || *frames <= 0) {
            reading.problem = "LOOPLENGTH \"" + *length + "\" is no length";
            return reading;
        }
        reading.loop = TaggedLoop{*first, *first + *frames, "its LOOPSTART and LOOPLENGTH tags"};
        return reading;
    }
    const std::optional<std::int64_t> last =
        end ? ParseLoopPosition(*end, sampleRate) : std::nullopt;
    // An end equal to the start is refused as well, since the end is exclusive and the loop would
    // be empty.
    if (!last || *last <= *first) {
        reading.problem = end ? "LOOPEND \"" + *end + "\" does not lie after LOOPSTART"
                              : "LOOPSTART comes without LOOPLENGTH or LOOPEND";
        return reading;
    }
    reading.loop = TaggedLoop{*first, *last, "its LOOPSTART and LOOPEND tags"};
    return reading;
}

bool WriteLoopTags(const std::string& path, const std::string& output, std::int64_t start,
                   std::int64_t end, std::string& error) {
    std::string bytes;
    // The input is read completely and closed before the output is opened, so output may name the
    // same file as path.
    if (!ReadFile(path, bytes)) {
        error = "cannot read " + path;
        return false;
    }
    std::string written;
    if (ContainerOf(bytes) == Container::Wav) {
        if (!WithSamplerLoop(bytes, start, end, written, error)) {
            return false;
        }
    } else {
        std::optional<CommentPlace> place = FindComments(bytes);
        if (!place) {
            error =
                path + " is no Ogg Vorbis, Opus, FLAC or WAV file: only those carry loop tags here";
            return false;
        }
        // All three kinds of tag go, in each listed spelling: a leftover LOOPEND or LOOP-START
        // could contradict the new values.
        RemoveFields(place->comments, kStartKeys);
        RemoveFields(place->comments, kLengthKeys);
        RemoveFields(place->comments, kEndKeys);
        place->comments.fields.push_back("LOOPSTART=" + std::to_string(start));
        // Reading refuses a length that is not positive, so end must lie after start: 1000 and
        // 5000 become LOOPSTART=1000 and LOOPLENGTH=4000. Plain digits read back as frames at any
        // sample rate.
        place->comments.fields.push_back("LOOPLENGTH=" + std::to_string(end - start));
        if (place->container == Container::Flac) {
            written = FlacWithComments(bytes, place->comments);
        } else {
            std::vector<std::string> packets = place->ogg->packets;
            // The other header packets pass unchanged; prefix and suffix put back what parsing
            // split off from this one.
            packets[place->packet] =
                place->prefix + SerializeVorbisComments(place->comments) + place->suffix;
            written = ReplaceOggHeaders(bytes, *place->ogg, packets);
        }
    }
    if (!WriteFile(output, written)) {
        error = "cannot write " + output;
        return false;
    }
    return true;
}

}  // namespace loops
