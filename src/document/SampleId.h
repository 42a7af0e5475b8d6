#pragma once
// How a playlist names a sample: the id attribute of its <Sample>, read as a 32-bit integer.

#include <cstdint>

using SampleId = std::int32_t;
