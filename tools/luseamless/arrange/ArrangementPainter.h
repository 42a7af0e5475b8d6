#pragma once
// Draws an arranged piece: a block per play list entry with its name, the seams, the waveform
// envelope of the render, the fade as a gain line and where the requested length cuts, over a
// time axis in seconds.

#include <cairo.h>

#include <string>
#include <vector>

#include "ArrangedSamples.h"
#include "WaveformEnvelope.h"

struct PlotSize {
    int width = 1600;
    int height = 400;
};

struct PlotLayout {
    double left = 0.0;  // the time axis runs from left to right, 0 to span
    double right = 0.0;
    double span = 0.0;  // seconds
    std::size_t Columns() const;
};

// Where the time axis lies in a picture of this size, for a piece that spans these seconds.
PlotLayout LayOutPlot(const PlotSize& size, double spanSeconds);

struct PlotContent {
    std::string title;
    std::string notice;  // a warning beside the title, if any
    std::vector<ArrangedSample> entries;
    REFERENCE_TIME requested = 0;
    REFERENCE_TIME fade = 0;
    WaveformEnvelope envelope;  // one value per column of the layout
};

// A text as the picture shows it: its box in pixels, from the left of its first letter to the
// advance of its last and from the font's ascent above the baseline to its descent below.
struct PlacedLabel {
    std::string text;
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

// Paints the picture and returns every text it placed, once each, in the order painted.
std::vector<PlacedLabel> PaintArrangement(cairo_t* cr, const PlotSize& size,
                                          const PlotLayout& layout, const PlotContent& content);
