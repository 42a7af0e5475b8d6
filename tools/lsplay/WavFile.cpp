/*
 * Writes PCM to disk while it arrives, before the total length is known. The constructor puts a
 * 44-byte header with a zero data length at the start, Append adds sample data behind it, and
 * Finish goes back to overwrite the header with the real sizes. Failed writes in between are kept
 * in problem and tooLong, so Finish must be called to learn of them. Until Finish succeeds, the
 * destructor deletes the file.
 */
#include "WavFile.h"

#include <cerrno>
#include <cstring>

#include "ComFailure.h"

namespace {

// RIFF sizes are 32-bit: the data chunk and the 36 header bytes after the RIFF size.
constexpr unsigned long long kLargestData = 0xFFFFFFFFull - 36;

// Writes the low byte first, as RIFF wants, and moves at past both: 44100 (0xAC44) becomes 44 AC.
void PutWord(BYTE*& at, WORD value) {
    *at++ = static_cast<BYTE>(value);
    *at++ = static_cast<BYTE>(value >> 8);
}

void PutLong(BYTE*& at, DWORD value) {
    PutWord(at, static_cast<WORD>(value));
    PutWord(at, static_cast<WORD>(value >> 16));
}

void PutTag(BYTE*& at, const char* tag) {
    std::memcpy(at, tag, 4);
    at += 4;
}

std::wstring SystemError(int error) {
    const char* text = std::strerror(error);
    return std::wstring(text, text + std::strlen(text));
}

}  // namespace

WavFile::WavFile(const std::wstring& name, WORD channelCount, DWORD rate)
    : path(name), file(_wfopen(name.c_str(), L"wb")), channels(channelCount), sampleRate(rate) {
    if (file == nullptr) {
        throw Failure{L"cannot create " + path + L": " + SystemError(errno)};
    }
    // The destructor does not run for a constructor that throws, so the file is closed and removed
    // here. NoteProblem comes first because closing could change errno.
    if (!WriteHeader()) {
        NoteProblem();
        std::fclose(file);
        _wremove(path.c_str());
        throw Failure{L"cannot write " + path + L": " + problem};
    }
}

WavFile::~WavFile() {
    if (!finished) {
        if (file != nullptr) {
            std::fclose(file);
        }
        _wremove(path.c_str());
    }
}

void WavFile::Append(const BYTE* bytes, std::size_t count) {
    const std::size_t frameBytes = channels * 2u;
    partialFrame.insert(partialFrame.end(), bytes, bytes + count);
    // Rounds down to whole frames: in stereo, with 4 bytes per frame, 10 bytes write 8 and leave 2
    // for the next call.
    const std::size_t whole = partialFrame.size() / frameBytes * frameBytes;
    if (dataBytes + whole > kLargestData) {
        tooLong = true;
    } else if (problem.empty() && std::fwrite(partialFrame.data(), 1, whole, file) != whole) {
        NoteProblem();
    }
    dataBytes += whole;
    partialFrame.erase(partialFrame.begin(), partialFrame.begin() + whole);
}

void WavFile::Finish() {
    if (tooLong) {
        throw Failure{L"the piece is too long for a WAV file"};
    }
    if (problem.empty() && (std::fseek(file, 0, SEEK_SET) != 0 || !WriteHeader())) {
        NoteProblem();
    }
    // Closing flushes what is still buffered, so a full disk may show only here.
    if (std::fclose(file) != 0 && problem.empty()) {
        NoteProblem();
    }
    file = nullptr;
    if (!problem.empty()) {
        throw Failure{L"cannot write " + path + L": " + problem};
    }
    finished = true;
}

void WavFile::NoteProblem() {
    problem = errno != 0 ? SystemError(errno) : L"write error";
}

bool WavFile::WriteHeader() {
    const DWORD data = static_cast<DWORD>(dataBytes);
    BYTE header[44];
    BYTE* at = header;
    PutTag(at, "RIFF");
    PutLong(at, 36 + data);
    PutTag(at, "WAVE");
    PutTag(at, "fmt ");
    PutLong(at, 16);
    PutWord(at, WAVE_FORMAT_PCM);
    PutWord(at, channels);
    PutLong(at, sampleRate);
    PutLong(at, sampleRate * channels * 2);
    PutWord(at, static_cast<WORD>(channels * 2));
    PutWord(at, 16);
    PutTag(at, "data");
    PutLong(at, data);
    return std::fwrite(header, 1, sizeof(header), file) == sizeof(header);
}
