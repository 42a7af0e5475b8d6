/*
 * Takes the header packets out of an Ogg stream's pages and builds the stream again around new
 * ones. Packets are pieced together from the pages' lacing values, across page borders where
 * needed. The offset found in reading marks where copying starts in writing, so the headers must
 * come from the same file bytes. Sequence numbers run on from the new header pages into the copied
 * ones, whose checksums are therefore computed again.
 */
#include "OggHeaders.h"

#include <array>
#include <cstdint>

#include "VorbisComments.h"

namespace loops {

namespace {

constexpr std::size_t kPageHeader = 27;
constexpr unsigned char kContinued = 0x01;
constexpr unsigned char kFirstPage = 0x02;

// Ogg's CRC-32 works from the top bit down, starts at zero and has no final inversion, so the
// common zlib variant would not match.
std::uint32_t Crc(const std::string& bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int b = 0; b < 8; ++b) {
                r = r & 0x80000000u ? r << 1 ^ 0x04C11DB7u : r << 1;
            }
            t[i] = r;
        }
        return t;
    }();
    std::uint32_t crc = 0;
    for (char c : bytes) {
        crc = crc << 8 ^ table[(crc >> 24 ^ static_cast<unsigned char>(c)) & 0xFF];
    }
    return crc;
}

void SetLe32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
    }
}

struct Page {
    std::size_t offset = 0;
    std::size_t length = 0;  // header, segment table and body
    std::size_t body = 0;    // where the body begins
    unsigned char flags = 0;
    std::uint32_t serial = 0;
    std::vector<unsigned char> lacing;
};

std::optional<Page> PageAt(const std::string& file, std::size_t at) {
    // The fixed header, the segment table and the body are checked against the file's size in
    // turn, each before anything in it is read.
    if (at + kPageHeader > file.size() || file.compare(at, 4, "OggS") != 0 || file[at + 4] != 0) {
        return std::nullopt;
    }
    Page page;
    page.offset = at;
    page.flags = static_cast<unsigned char>(file[at + 5]);
    page.serial = ReadLe32(file, at + 14);
    const auto segments = static_cast<unsigned char>(file[at + 26]);
    if (at + kPageHeader + segments > file.size()) {
        return std::nullopt;
    }
    std::size_t bodyLength = 0;
    for (std::size_t i = 0; i < segments; ++i) {
        page.lacing.push_back(static_cast<unsigned char>(file[at + kPageHeader + i]));
        bodyLength += page.lacing.back();
    }
    page.body = at + kPageHeader + segments;
    page.length = kPageHeader + segments + bodyLength;
    if (at + page.length > file.size()) {
        return std::nullopt;
    }
    return page;
}

// A page with its checksum; granule -1 when no packet ends on it.
std::string MakePage(unsigned char flags, std::uint64_t granule, std::uint32_t serial,
                     std::uint32_t sequence, const std::vector<unsigned char>& lacing,
                     const std::string& body) {
    std::string page = "OggS";
    page += '\0';
    page += static_cast<char>(flags);
    for (int i = 0; i < 8; ++i) {
        page += static_cast<char>(granule >> (8 * i) & 0xFF);
    }
    AppendLe32(page, serial);
    AppendLe32(page, sequence);
    AppendLe32(page, 0);
    page += static_cast<char>(lacing.size());
    page.append(lacing.begin(), lacing.end());
    page += body;
    // The checksum covers the page with its own field at zero, which is why four zero bytes are
    // appended first and filled in last.
    SetLe32(page, 22, Crc(page));
    return page;
}

}  // namespace

std::optional<OggHeaders> ReadOggHeaders(const std::string& file, std::size_t count) {
    OggHeaders headers;
    std::string packet;
    std::size_t at = 0;
    std::optional<std::uint32_t> serial;
    while (headers.packets.size() < count) {
        const std::optional<Page> page = PageAt(file, at);
        if (!page || (serial && page->serial != *serial)) {
            return std::nullopt;  // cut short, or a second logical bitstream
        }
        serial = page->serial;
        std::size_t body = page->body;
        for (unsigned char lace : page->lacing) {
            packet.append(file, body, lace);
            body += lace;
            // A lacing value under 255 ends a packet, while 255 means that more follows, possibly
            // on the next page: a packet of 510 bytes has the values 255, 255 and 0.
            if (lace < 255) {
                headers.packets.push_back(packet);
                packet.clear();
            }
        }
        at += page->length;
        if (headers.packets.size() > count ||
            (headers.packets.size() == count && !packet.empty())) {
            return std::nullopt;  // audio shares the last header page
        }
    }
    headers.audioOffset = at;
    return headers;
}

std::string ReplaceOggHeaders(const std::string& file, const OggHeaders& headers,
                              const std::vector<std::string>& packets) {
    const std::optional<Page> first = PageAt(file, 0);
    const std::uint32_t serial = first ? first->serial : 0;
    std::string out;
    std::uint32_t sequence = 0;
    // The first packet alone on the first page, every further one from a page of its own.
    for (std::size_t p = 0; p < packets.size(); ++p) {
        const std::string& packet = packets[p];
        std::size_t done = 0;
        bool continued = false;
        do {
            std::vector<unsigned char> lacing;
            std::size_t take = 0;
            bool ends = false;
            // A page holds at most 255 lacing values and so 65025 bytes of packet: one of 70000
            // bytes fills a page and puts 4975 bytes, in 20 values, on a second page flagged as
            // continued.
            while (lacing.size() < 255) {
                // A packet whose size is zero or a multiple of 255 gets a closing 0; without it a
                // reader would join the next packet to it.
                const std::size_t lace = std::min<std::size_t>(255, packet.size() - done - take);
                lacing.push_back(static_cast<unsigned char>(lace));
                take += lace;
                if (lace < 255) {
                    ends = true;
                    break;
                }
            }
            unsigned char flags = continued ? kContinued : 0;
            if (sequence == 0) {
                flags |= kFirstPage;
            }
            out += MakePage(flags, ends ? 0 : ~std::uint64_t{0}, serial, sequence++, lacing,
                            packet.substr(done, take));
            done += take;
            continued = !ends;
            if (ends) {
                break;
            }
        } while (true);
    }
    // The new headers may take more or fewer pages than the old, so the later pages are
    // renumbered; a gap would look like lost pages to a decoder.
    for (std::size_t at = headers.audioOffset; at < file.size();) {
        const std::optional<Page> page = PageAt(file, at);
        if (!page) {
            // Bytes that form no complete page are copied as they are, together with everything
            // after them.
            out.append(file, at, std::string::npos);
            break;
        }
        std::string copy = file.substr(at, page->length);
        SetLe32(copy, 18, sequence++);
        // The old checksum has to be cleared first, or it would enter the new one.
        SetLe32(copy, 22, 0);
        SetLe32(copy, 22, Crc(copy));
        out += copy;
        at += page->length;
    }
    return out;
}

}  // namespace loops
