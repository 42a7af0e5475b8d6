#pragma once
// The playlists the benchmarks play, with their sample files.

#include <string>
#include <vector>

#include "LuSeamlessEngine.h"

namespace bench {

// Intro, three loops in two sequences and an outro; arranged to 10 minutes with a 10 s fade.
std::string PipelineDocument();

// A short sample (0.5 s, id 1) as intro and outro, and one sequence of entries - 1 short ones
// and a 60 s sample (id 2): arranged for intro, sequence and outro together, the long sample
// comes after `entries` short ones.
std::string SeekDocument(int entries);
constexpr SampleId kLongSample = 2;
std::string LongSampleFile();

// A document that names count sample files (distinct files, 4 s each).
std::string ManyFilesDocument(int count);
// The bytes of the sample files it names.
std::int64_t ManyFilesBytes(int count);

// The sample files of the engine's arranged entries, in order.
std::vector<std::string> ArrangedFiles(const CLuSeamlessEngine& engine);

}  // namespace bench
