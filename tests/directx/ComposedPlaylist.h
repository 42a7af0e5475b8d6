#pragma once
// A playlist of composed ADTS files (intro, one sequence sample, outro; stereo, 44.1 kHz) in a
// temporary folder: enough for the filter to load, measure, arrange and open, not to decode.

#include <string>

#include "TempFolder.h"

struct ComposedPlaylistOptions {
    std::string defaultDuration = "180";
    std::string defaultFadingDuration = "5";
    int channelConfiguration = 2;
    int sampleRateIndex = 4;   // 44.1 kHz
    bool withSequence = true;  // without it nothing lies between intro and outro
};

class ComposedPlaylist {
  public:
    explicit ComposedPlaylist(const ComposedPlaylistOptions& options = {});

    // The document's path, with backslashes.
    const std::wstring& Path() const { return path; }

  private:
    TempFolder folder;
    std::wstring path;
};
