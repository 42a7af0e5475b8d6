#pragma once
// Decodes any audio file ffmpeg can read into a WAV image of 32-bit floats, at the file's own
// rate and channel count, with the file's tags as the WAV's INFO chunk.

#include <string>
#include <vector>

namespace authoring {

// The first audio stream of path; false with one line in error when ffmpeg cannot decode it.
bool DecodeToWav(const std::string& path, std::vector<unsigned char>& wav, std::string& error);

}  // namespace authoring
