#pragma once
// Buffered reader over one ADTS file: hands out whole frames, copied or stepped over.

#include <cstdint>
#include <cstdio>
#include <string>

#include "ReferenceTime.h"

constexpr std::int32_t kAdtsBufferSize = 6144;  // also the largest frame that can be taken

struct AdtsFrameReader {
    std::int32_t bytesBuffered;
    std::int32_t lastFrameLength;  // bytes of the frame taken last, still at the buffer's start
    std::int32_t totalFrameBytes;
    std::int32_t endOfFile;  // 1 once a read came back short; the file is not read again
    std::FILE* sampleFile;
    unsigned char readBuffer[kAdtsBufferSize];

    void Reset();
    bool OpenFile(const std::wstring& path);
    // Closes sampleFile, if open, and resets the record.
    void Close();
    void Refill();
    bool SkipFrame(std::int32_t& frameLength, std::int32_t& sampleCount);
    // As SkipFrame, and copies the frame to destination, which holds kAdtsBufferSize bytes.
    bool TakeFrame(unsigned char* destination, std::int32_t& frameLength,
                   std::int32_t& sampleCount);
    // Makes the frame taken last the next one again; its bytes still lie at the buffer's start.
    void PutBackFrame();
    // Whether a read has reached the end of the file itself, with none cut short by a failure.
    bool ReadToEnd() const;

  private:
    bool NextFrame(unsigned char* destination, std::int32_t& frameLength,
                   std::int32_t& sampleCount);
};

// Every sample file's playing time is counted at this rate, whatever rate it plays at.
constexpr std::uint32_t kMeasuringRate = 44100;

// Playing time of the sample file at path, counted at kMeasuringRate; -1 when it cannot be
// opened.
REFERENCE_TIME MeasureFileDuration(const std::wstring& path);

// The playing time MeasureFileDuration gives a file that delivers `delivered` sample frames.
REFERENCE_TIME MeasuredPlayingTime(std::int64_t delivered);
