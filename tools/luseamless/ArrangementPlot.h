#pragma once
// A picture of an arranged piece: a block per play list entry with its name, the seams, the
// waveform envelope of the render, the fade as a gain line and where the requested length
// cuts, over a time axis in seconds. PNG or SVG, by the file name's extension.

#include <string>
#include <vector>

#include "ArrangedEntries.h"
#include "WaveformEnvelope.h"

struct PlotSize {
    int width = 1600;
    int height = 400;
};

// "WxH" in pixels; a UsageError naming --plot-size otherwise.
PlotSize ParsePlotSize(const std::string& text);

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
    std::vector<ArrangedEntry> entries;
    REFERENCE_TIME requested = 0;
    REFERENCE_TIME fade = 0;
    WaveformEnvelope envelope;  // one value per column of the layout
};

class ArrangementPlotFile {
  public:
    // Checks the extension (a UsageError) and opens the file (a CommandFailure) before the
    // piece is rendered; a file left unfinished is removed.
    ArrangementPlotFile(const std::string& path, const PlotSize& size);
    ~ArrangementPlotFile();
    ArrangementPlotFile(const ArrangementPlotFile&) = delete;
    ArrangementPlotFile& operator=(const ArrangementPlotFile&) = delete;

    void Draw(const PlotLayout& layout, const PlotContent& content);

  private:
    std::string path;
    PlotSize size;
    bool svg = false;
    std::FILE* file = nullptr;
};
