#pragma once
// The one line the tool prints for a sample file it wrote.

#include <string>
#include <vector>

// "PATH: F frames, S s, R kbit/s, SNR D dB": the file as the filter plays it, its bit rate
// over its length, and its decoded signal against the content it was made from.
std::string SummarizeSampleFile(const std::string& path, const std::vector<float>& content);
