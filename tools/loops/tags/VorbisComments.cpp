/*
 * Reads and writes a block of length-prefixed strings and searches or edits its KEY=value entries.
 * Parsing walks the caller's offset through vendor, count and fields, and serializing emits them
 * in that same order, so a parsed block can be written back. Bytes after the last field are left
 * to the caller. Lookup and removal share one key match, so they agree on which fields a key
 * covers.
 */
#include "VorbisComments.h"

#include <algorithm>
#include <cctype>

namespace loops {

namespace {

// The size test comes first so that field[key.size()] exists. Requiring '=' right after the key
// rules out mere prefixes: LOOP matches "loop=1" but not "LOOPSTART=1".
bool SameKey(const std::string& field, const std::string& key) {
    if (field.size() <= key.size() || field[key.size()] != '=') {
        return false;
    }
    return std::equal(key.begin(), key.end(), field.begin(), [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) ==
               std::toupper(static_cast<unsigned char>(b));
    });
}

}  // namespace

// Does no bounds check: the caller makes sure that at + 4 lies within bytes. Starting from the
// highest byte, 10 02 00 00 (hex) becomes 0x210, or 528.
std::uint32_t ReadLe32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

void AppendLe32(std::string& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    }
}

std::optional<VorbisComments> ParseVorbisComments(const std::string& bytes, std::size_t& at) {
    auto text = [&](std::string& out) {
        if (at + 4 > bytes.size()) {
            return false;
        }
        const std::uint32_t length = ReadLe32(bytes, at);
        // The test above guarantees that this subtraction cannot wrap. Nothing is consumed when
        // the length runs past the end.
        if (length > bytes.size() - at - 4) {
            return false;
        }
        out = bytes.substr(at + 4, length);
        at += 4 + length;
        return true;
    };
    VorbisComments comments;
    // The vendor must be read first, because that moves `at` to the count. On failure `at` stays
    // where reading stopped.
    if (!text(comments.vendor) || at + 4 > bytes.size()) {
        return std::nullopt;
    }
    const std::uint32_t count = ReadLe32(bytes, at);
    at += 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string field;
        if (!text(field)) {
            return std::nullopt;
        }
        comments.fields.push_back(field);
    }
    return comments;
}

std::string SerializeVorbisComments(const VorbisComments& comments) {
    std::string out;
    AppendLe32(out, static_cast<std::uint32_t>(comments.vendor.size()));
    out += comments.vendor;
    AppendLe32(out, static_cast<std::uint32_t>(comments.fields.size()));
    for (const std::string& field : comments.fields) {
        AppendLe32(out, static_cast<std::uint32_t>(field.size()));
        out += field;
    }
    return out;
}

std::optional<std::string> FieldValue(const VorbisComments& comments,
                                      const std::vector<std::string>& keys) {
    // The order of the fields decides, not that of keys: fields B=2, A=1 with keys {A, B} give
    // "2". A field "A=" gives an empty string, which differs from none.
    for (const std::string& field : comments.fields) {
        for (const std::string& key : keys) {
            if (SameKey(field, key)) {
                return field.substr(key.size() + 1);
            }
        }
    }
    return std::nullopt;
}

void RemoveFields(VorbisComments& comments, const std::vector<std::string>& keys) {
    comments.fields.erase(std::remove_if(comments.fields.begin(), comments.fields.end(),
                                         [&](const std::string& field) {
                                             return std::any_of(keys.begin(), keys.end(),
                                                                [&](const std::string& key) {
                                                                    return SameKey(field, key);
                                                                });
                                         }),
                          comments.fields.end());
}

}  // namespace loops
