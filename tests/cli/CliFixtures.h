#pragma once
// The tool's tests' material: copies of the committed real samples, edits of their frames and
// the committed demo playlist.

#include <cstddef>
#include <functional>
#include <string>

#include "TempFolder.h"

// Copies the tone and mono sample files of tests/fixtures/real into folder.
void CopyRealSamples(const TempFolder& folder);

// Rewrites the header of every frame of an ADTS file; edit gets the header and the index.
void EditFrames(const std::string& path,
                const std::function<void(unsigned char*, std::size_t)>& edit);

// Sets the buffer-fullness field, which the reader takes as the frame's sample count.
void SetSampleCount(unsigned char* header, unsigned count);

// The committed demo playlist.
std::string DemoPlaylist();
