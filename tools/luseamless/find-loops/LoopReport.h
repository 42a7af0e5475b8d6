#pragma once
// What find-loops prints: the track, its tempo and ending, the loop its tags give, and every
// usable candidate with its score's parts and outro; as lines or one JSON object.

#include <string>

#include "AudioInput.h"
#include "TrackLoops.h"

std::string LoopReportText(const std::string& path, const AudioContent& audio,
                           const TrackLoops& loops);
std::string LoopReportJson(const AudioContent& audio, const TrackLoops& loops);
