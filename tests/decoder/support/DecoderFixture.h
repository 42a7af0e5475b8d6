#pragma once
// The real decoder library bound as the engine binds it, and ADTS files split into frames.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DecoderLibrary.h"

using Frame = std::vector<unsigned char>;

// The frames of an ADTS file, split by their headers' frame lengths.
std::vector<Frame> SplitAdtsFrames(const std::vector<unsigned char>& bytes);

class DecoderTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Opens an instance on the first bytes of the file, as the engine does; null on failure.
    void* Open(const std::vector<unsigned char>& file);
    int Decode(void* handle, const Frame& frame, DecodedBlock& block);

    DecoderLibrary library;
    std::vector<void*> handles;
};
