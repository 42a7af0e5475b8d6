#pragma once
// A 16-bit PCM WAV file written as the samples arrive. Only whole sample frames go into it: the
// last block of a piece may end inside a frame, and a WAV file cannot hold that part.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

class WavFile {
  public:
    // Throws Failure when the file cannot be made.
    WavFile(const std::wstring& path, WORD channels, DWORD sampleRate);
    // A file that was not finished is removed.
    ~WavFile();
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    // Interleaved 16-bit values; a failure is kept and reported by Finish.
    void Append(const BYTE* bytes, std::size_t count);
    // Completes the header; throws Failure when anything could not be written.
    void Finish();

  private:
    std::wstring path;
    std::FILE* file = nullptr;
    WORD channels;
    DWORD sampleRate;
    std::vector<BYTE> partialFrame;
    unsigned long long dataBytes = 0;
    bool tooLong = false;
    std::wstring problem;  // of the first write that failed
    bool finished = false;

    void NoteProblem();
    bool WriteHeader();
};
