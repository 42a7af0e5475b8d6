/*
 * Finds a forward loop in a WAV file held in memory, or builds a copy of the file with a new one.
 * Both directions use the same chunk walk. Reading ignores whether the walk was complete, so a
 * loop found before a cut chunk still counts, while writing refuses such a file. The chunk stores
 * an inclusive last frame and SamplerLoop an exclusive end, hence the + 1 on reading and the - 1
 * on writing.
 */
#include "WavSampler.h"

#include <limits>

#include "VorbisComments.h"

namespace loops {

namespace {

constexpr std::size_t kLoopsCount = 28;  // offsets in the chunk's body
constexpr std::size_t kFirstLoop = 36;
constexpr std::size_t kLoopSize = 24;
constexpr std::uint32_t kForward = 0;

// Calls visit(id, body, length) for every chunk after "RIFF....WAVE"; false if one is cut.
template <typename Visit>
bool Chunks(const std::string& wav, Visit visit) {
    // Starts behind the 12-byte RIFF header, which is not examined. Fewer than 8 bytes left over
    // cannot hold a chunk header and end the walk without a failure.
    for (std::size_t at = 12; at + 8 <= wav.size();) {
        const std::size_t length = ReadLe32(wav, at + 4);
        if (length > wav.size() - at - 8) {
            return false;
        }
        visit(wav.substr(at, 4), at + 8, length);
        // Chunks start at even offsets, and the stored length leaves out the pad byte: a length of
        // 5 advances by 8 + 5 + 1 = 14.
        at += 8 + length + (length & 1);
    }
    return true;
}

}  // namespace

std::optional<SamplerLoop> FirstForwardLoop(const std::string& wav) {
    std::optional<SamplerLoop> found;
    Chunks(wav, [&](const std::string& id, std::size_t body, std::size_t length) {
        // The length test keeps the read of the loop count inside the body. Once a loop is found,
        // later smpl chunks are skipped.
        if (id != "smpl" || found || length < kFirstLoop) {
            return;
        }
        const std::uint32_t loops = ReadLe32(wav, body + kLoopsCount);
        // The body's length limits the stored count: with 60 bytes the first loop fits (36 + 24),
        // but a second would need 84.
        for (std::uint32_t i = 0; i < loops && kFirstLoop + (i + 1) * kLoopSize <= length; ++i) {
            const std::size_t loop = body + kFirstLoop + i * kLoopSize;
            const std::uint32_t start = ReadLe32(wav, loop + 8);
            const std::uint32_t last = ReadLe32(wav, loop + 12);
            if (ReadLe32(wav, loop + 4) == kForward && last >= start) {
                // Widened before adding, so a last frame of 0xFFFFFFFF does not wrap to 0.
                found = SamplerLoop{start, static_cast<std::int64_t>(last) + 1};
                return;
            }
        }
    });
    return found;
}

bool WithSamplerLoop(const std::string& wav, std::int64_t start, std::int64_t end,
                     std::string& written, std::string& error) {
    // Only end - 1 is stored, so end itself may be as large as 2^32.
    if (start < 0 || end <= start || end - 1 > std::numeric_limits<std::uint32_t>::max()) {
        error = "the loop does not fit a smpl chunk";
        return false;
    }
    written = wav.substr(0, 12);
    std::uint32_t sampleRate = 0;
    const bool whole =
        Chunks(wav, [&](const std::string& id, std::size_t body, std::size_t length) {
            if (id == "fmt " && length >= 8) {
                sampleRate = ReadLe32(wav, body + 4);
            }
            if (id != "smpl") {
                written.append(wav, body - 8, 8 + length + (length & 1));
            }
        });
    // `written` already holds the chunks copied so far; it is a complete file only when true is
    // returned.
    if (!whole) {
        error = "the WAV file's chunks are cut short";
        return false;
    }
    std::string chunk = "smpl";
    AppendLe32(chunk, static_cast<std::uint32_t>(kFirstLoop + kLoopSize));
    AppendLe32(chunk, 0);                                                 // manufacturer
    AppendLe32(chunk, 0);                                                 // product
    // Whole nanoseconds, rounded down: 44100 Hz gives 22675. Without a sample rate the field is 0,
    // which also avoids dividing by zero.
    AppendLe32(chunk, sampleRate > 0 ? 1'000'000'000u / sampleRate : 0);  // ns per sample
    AppendLe32(chunk, 60);                                                // MIDI unity note
    for (int i = 0; i < 3; ++i) {
        AppendLe32(chunk, 0);  // pitch fraction, SMPTE format and offset
    }
    AppendLe32(chunk, 1);  // loops
    AppendLe32(chunk, 0);  // sampler data
    AppendLe32(chunk, 0);  // cue point
    AppendLe32(chunk, kForward);
    AppendLe32(chunk, static_cast<std::uint32_t>(start));
    AppendLe32(chunk, static_cast<std::uint32_t>(end - 1));
    AppendLe32(chunk, 0);  // fraction
    AppendLe32(chunk, 0);  // play count: for ever
    written += chunk;
    // The RIFF size leaves out its own 8-byte header and must count the new chunk, so it is
    // patched in last.
    const std::size_t riff = written.size() - 8;
    for (int i = 0; i < 4; ++i) {
        written[4 + static_cast<std::size_t>(i)] = static_cast<char>(riff >> (8 * i) & 0xFF);
    }
    return true;
}

}  // namespace loops
