#pragma once
// The picture file of an arranged piece: PNG or SVG, by the file name's extension.

#include <cstdio>
#include <functional>
#include <string>

#include "ArrangementPainter.h"

// "WxH" in pixels; a UsageError naming --plot-size otherwise.
PlotSize ParsePlotSize(const std::string& text);

class ArrangementPlotFile {
  public:
    // Checks the extension (a UsageError) and opens the file (a CommandFailure) before the
    // piece is rendered; a file left unfinished is removed.
    ArrangementPlotFile(const std::string& path, const PlotSize& size);
    ~ArrangementPlotFile();
    ArrangementPlotFile(const ArrangementPlotFile&) = delete;
    ArrangementPlotFile& operator=(const ArrangementPlotFile&) = delete;

    void Draw(const PlotLayout& layout, const PlotContent& content);
    // Any other picture of the file's size, painted by paint (find-loops draws its own).
    void Draw(const std::function<void(cairo_t*, const PlotSize&)>& paint);

  private:
    std::string path;
    PlotSize size;
    bool svg = false;
    std::FILE* file = nullptr;
};
