#pragma once
// Engine fixtures: an engine whose state the tests may read and set, and playlists of composed
// ADTS files in a temporary folder, played with the fake decoder.

#include <string>
#include <vector>

#include "AdtsBuilder.h"
#include "LuSeamlessEngine.h"
#include "TempFolder.h"

class EngineProbe : public CLuSeamlessEngine {
  public:
    using CLuSeamlessEngine::document;
    using CLuSeamlessEngine::pendingSkip;
    using CLuSeamlessEngine::playListCursor;
    using CLuSeamlessEngine::requestedDuration;
    using CLuSeamlessEngine::SampleDurationTable;
    using CLuSeamlessEngine::samplesDecodedInFile;
    using CLuSeamlessEngine::samplesDelivered;
    using CLuSeamlessEngine::SequenceDurations;
    using CLuSeamlessEngine::streamChannels;
    using CLuSeamlessEngine::streamSampleRate;

    // Every value up to the end of the stream; stops with a test failure on status 2.
    std::vector<float> PlayToEnd(int* status = nullptr);
};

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

// Playing time of a file whose frames carry samples in all, as measured at 44.1 kHz.
REFERENCE_TIME MeasuredTime(std::int64_t samples);
