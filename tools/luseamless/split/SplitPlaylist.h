#pragma once
// The playlist split writes beside the sample files it cut.

#include <string>

#include "SplitPlan.h"

struct PlaylistFacts {
    std::string title;  // empty: no Title entry
    double defaultDuration;
    double fadingDuration;
};

// The document text: the samples in the playlist's own folder, ids in time order.
std::string SplitPlaylistText(const SplitPlan& plan, const PlaylistFacts& facts);
