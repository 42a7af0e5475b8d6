#pragma once
// find-loops' picture: the track's waveform with the best candidate's intro, loop and outro
// behind it, and one row per candidate, its loop as a bar with its rank and score, over a time
// axis in seconds.

#include <cairo.h>

#include <string>

#include "ArrangementPainter.h"
#include "TrackLoops.h"

// The picture's size for a number of candidate rows.
PlotSize LoopPlotSize(std::size_t rows);

void PaintLoops(cairo_t* cr, const PlotSize& size, const std::string& title,
                const TrackLoops& loops);
