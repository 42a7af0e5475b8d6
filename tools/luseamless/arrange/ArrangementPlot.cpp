/*
 * Writes one picture to a PNG or SVG file through cairo. The constructor settles the type and
 * opens the file, so a bad name or an unwritable path shows before any painting. Draw lends a
 * cairo context to a paint function, sends the result through one stream callback and closes the
 * file. The open FILE pointer carries the state: while it is set, the destructor closes and
 * deletes the file, and Draw clears it on its way to success or failure. One object therefore
 * serves one Draw call.
 */
#include "ArrangementPlot.h"

#include <cairo-svg.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "ToolErrors.h"

namespace {

// Both limits are themselves accepted, and each side is checked on its own.
constexpr PlotSize kSmallest{400, 200};
constexpr PlotSize kLargest{16000, 8000};

std::string Lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The stream callback for both formats, with the open FILE as closure. A short write becomes a
// cairo error status, which Draw later turns into a CommandFailure.
cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
    return std::fwrite(data, 1, length, static_cast<std::FILE*>(closure)) == length
               ? CAIRO_STATUS_SUCCESS
               : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

PlotSize ParsePlotSize(const std::string& text) {
    unsigned width = 0;
    unsigned height = 0;
    const char* end = text.data() + text.size();
    auto [afterWidth, widthError] = std::from_chars(text.data(), end, width);
    const bool separated = afterWidth != end && (*afterWidth == 'x' || *afterWidth == 'X');
    // Without an x after the width, parsing starts at the end, so from_chars gets an empty range
    // and reports an error instead of reading past the text. For "1600x400" it starts at the 4.
    auto [afterHeight, heightError] =
        std::from_chars(separated ? afterWidth + 1 : end, end, height);
    if (widthError != std::errc() || !separated || heightError != std::errc() ||
        afterHeight != end) {
        throw UsageError("--plot-size: \"" + text +
                         "\" is not WIDTHxHEIGHT in pixels, such as 1600x400");
    }
    // The cap of 2^30 keeps the cast to int from going negative. A width of 4000000000 becomes
    // 1073741824, still far above the largest size, so the range check refuses it.
    const PlotSize size{static_cast<int>(std::min(width, 1u << 30)),
                        static_cast<int>(std::min(height, 1u << 30))};
    if (size.width < kSmallest.width || size.height < kSmallest.height ||
        size.width > kLargest.width || size.height > kLargest.height) {
        throw UsageError("--plot-size: " + text + " is outside " + std::to_string(kSmallest.width) +
                         "x" + std::to_string(kSmallest.height) + " to " +
                         std::to_string(kLargest.width) + "x" + std::to_string(kLargest.height));
    }
    return size;
}

ArrangementPlotFile::ArrangementPlotFile(const std::string& outputPath, const PlotSize& plotSize)
    : path(outputPath), size(plotSize) {
    const std::string extension = Lowercase(std::filesystem::path(path).extension().string());
    if (extension != ".png" && extension != ".svg") {
        throw UsageError("--plot: cannot tell the picture's type from " + path +
                         ": end the name in .png or .svg");
    }
    svg = extension == ".svg";
    file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        throw CommandFailure("cannot write " + path + ": " + std::strerror(errno));
    }
}

// The pointer is still set if Draw was never called or paint threw; the incomplete file then goes.
ArrangementPlotFile::~ArrangementPlotFile() {
    if (file != nullptr) {
        std::fclose(file);
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
}

void ArrangementPlotFile::Draw(const PlotLayout& layout, const PlotContent& content) {
    Draw([&](cairo_t* cr, const PlotSize& pictureSize) {
        PaintArrangement(cr, pictureSize, layout, content);
    });
}

void ArrangementPlotFile::Draw(const std::function<void(cairo_t*, const PlotSize&)>& paint) {
    cairo_surface_t* surface =
        svg ? cairo_svg_surface_create_for_stream(WriteToFile, file, size.width, size.height)
            : cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height);
    // Makes the SVG's width and height count in pixels, the unit of PlotSize.
    if (svg) {
        cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    }
    cairo_t* cr = cairo_create(surface);
    paint(cr, size);
    cairo_destroy(cr);
    cairo_status_t status =
        svg ? CAIRO_STATUS_SUCCESS : cairo_surface_write_to_png_stream(surface, WriteToFile, file);
    // Finishing makes an SVG surface write out what it still holds, so it has to come before the
    // status is read and before the file is closed.
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) {
        status = cairo_surface_status(surface);
    }
    cairo_surface_destroy(surface);
    // One picture a run: cairo's and fontconfig's caches go with it, so that leak checkers
    // see none.
    cairo_debug_reset_static_data();
    FcFini();
    // Cleared before fclose so that the destructor neither closes the file twice nor deletes a
    // finished picture. The result of fclose counts too, since buffered bytes may fail to reach
    // the disk only then.
    std::FILE* written = file;
    file = nullptr;
    const bool closed = std::fclose(written) == 0;
    if (status != CAIRO_STATUS_SUCCESS || !closed) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        throw CommandFailure("cannot write " + path + ": " +
                             (closed ? cairo_status_to_string(status) : std::strerror(errno)));
    }
}
