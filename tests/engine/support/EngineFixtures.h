#pragma once
// Engine fixtures: playlists of composed ADTS files in a temporary folder, played with the fake
// decoder, and the engine driven through its public calls.

#include <cstdint>
#include <string>
#include <vector>

#include "AdtsBuilder.h"
#include "LuSeamlessEngine.h"
#include "TempFolder.h"

// Every value up to the end of the stream; stops with a test failure on status 2.
std::vector<float> PlayToEnd(CLuSeamlessEngine& engine, int* status = nullptr);

// Loads the playlist at path and starts it for duration, arranged for duration even where the
// entries fall short of it: the last entry then plays again until duration is reached. False
// when the load or the start fails.
bool StartFor(CLuSeamlessEngine& engine, const std::wstring& path, REFERENCE_TIME duration);

struct PlaylistSample {
    SampleId id;
    std::vector<unsigned char> bytes;
};

// A playlist document with its sample files.
class Playlist {
  public:
    Playlist& Sample(SampleId id, const std::vector<unsigned char>& bytes);
    Playlist& Intro(SampleId id);
    Playlist& Outro(SampleId id);
    Playlist& Sequence(const std::string& text);
    Playlist& Meta(const std::string& name, const std::string& value);
    // Writes everything and returns the document's path.
    std::wstring Write();

  private:
    TempFolder folder;
    std::vector<PlaylistSample> samples;
    std::string introText;
    std::string outroText;
    std::vector<std::string> sequences;
    std::vector<std::pair<std::string, std::string>> meta;
};

// Playing time of a file whose frames carry samples in all, as the engine measures it.
REFERENCE_TIME MeasuredTime(std::int64_t samples);

// The first time at which straight play at rate has reached sample frame `frame`: rounded up.
REFERENCE_TIME TimeReaching(std::int64_t frame, std::uint32_t rate);
