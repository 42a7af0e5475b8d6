#pragma once
// Everything loop search and seam scoring know of a track: its frames' features, tempo and
// beats, loudness, how much it changes by itself from moment to moment (what a seam is judged
// against), and how it ends.

#include <vector>

#include "BeatSimilarity.h"
#include "FrameFeatures.h"
#include "Statistics.h"
#include "Track.h"

namespace loops {

// How a track ends: with an ending of its own (a last chord, a final hit), fading out while
// the music goes on, or cut off while it plays.
enum class TrackEnd { Ending, Fade, Cut };

struct TrackVariation {
    Spread spectral;    // dB between abutting frames
    Spread transient;   // dB between abutting transient windows
    Spread loudness;    // LU between abutting 400 ms blocks
    Spread harmony;     // chroma distance between neighbouring beats
    double beatJitter;  // seconds by which beats stray from their neighbours' pace (90th pct.)
};

struct TrackAnalysis {
    Track track;
    FrameFeatures frames;
    double beatPeriod = 0.0;         // samples
    std::vector<double> beatFrames;  // frames
    std::vector<double> beats;       // samples
    std::vector<double> loudness;    // LoudnessCurve
    BeatSimilarity similarity;
    TrackVariation variation;
    TrackEnd end = TrackEnd::Cut;

    double BeatsPerMinute() const { return 60.0 * track.sampleRate / beatPeriod; }
    double BeatSeconds() const { return beatPeriod / track.sampleRate; }
    // The beat nearest a sample.
    std::size_t NearestBeat(double sample) const;
};

TrackAnalysis AnalyseTrack(Track track);

}  // namespace loops
