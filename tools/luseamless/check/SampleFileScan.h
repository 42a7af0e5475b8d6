#pragma once
// One sample file as the filter's frame reader and decoder take it.

#include <cstdint>
#include <string>
#include <vector>

#include "DecoderLibrary.h"

struct SampleFileScan {
    bool opened = false;
    bool beginsWithId3v2 = false;
    bool hasHeader = false;         // the first bytes are an ADTS header
    unsigned headerChannels = 0;    // channel_configuration, which the engine takes as the count
    unsigned headerSampleRate = 0;  // 0 for an index without a rate
    std::vector<std::int32_t> sampleCounts;  // per frame, as the reader yields them
    bool everyFrameUnstamped = false;        // every buffer-fullness field is 0x7FF
    std::int64_t frameBytes = 0;
    std::int64_t fileSize = 0;
    bool endsWithTag = false;  // what follows the frames is a tag the reader stops at
};

struct SampleFileDecoding {
    bool opened = false;
    int failingFrame = -1;  // index of the first frame the decoder refuses
    unsigned channels = 0;  // of the first block with samples; 0 when none came
    unsigned sampleRate = 0;
};

SampleFileScan ScanSampleFile(const std::wstring& path);

SampleFileDecoding DecodeSampleFile(const DecoderLibrary& decoder, const std::wstring& path);
