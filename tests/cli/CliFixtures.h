#pragma once
// Playlists for the tool's tests, written beside copies of the committed real fixtures.

#include <cstddef>
#include <functional>
#include <string>

#include "TempFolder.h"

// Copies the tone and mono sample files of tests/fixtures/real into folder.
void CopyRealSamples(const TempFolder& folder);

// A playlist of the tone cut into intro (1), outro (2) and one sequence sample (3), with the
// given meta-information entries, sample elements and sequence elements.
std::string TonePlaylist(const std::string& meta, const std::string& samples,
                         const std::string& sequences);

// TonePlaylist with the committed playlist's own parts and the given fade.
std::string TonePlaylistFading(const std::string& fadingSeconds);

// Rewrites the header of every frame of an ADTS file; edit gets the header and the index.
void EditFrames(const std::string& path,
                const std::function<void(unsigned char*, std::size_t)>& edit);

// Sets the buffer-fullness field, which the reader takes as the frame's sample count.
void SetSampleCount(unsigned char* header, unsigned count);

// The committed demo playlist.
std::string DemoPlaylist();
