#pragma once
// The demo's music: an intro, two loops of different lengths and an outro in C major, each a
// whole number of bars that starts and ends on its own.

#include "Synth.h"

namespace demo {

StereoBuffer Intro();  // 2 bars
StereoBuffer LoopA();  // 4 bars
StereoBuffer LoopB();  // 3 bars
StereoBuffer Outro();  // 3 bars

}  // namespace demo
