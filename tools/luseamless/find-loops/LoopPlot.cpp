/*
 * Draws a track's loops onto a cairo context that the caller supplies. PaintLoops builds a
 * short-lived painter whose steps share one mapping from frames to x, so tints, bars and axis line
 * up. Each step paints over the ones before it: background, section tints, waveform, rows, axis,
 * title. LoopPlotSize gives the height that fits this layout, so its row count has to agree with
 * the number of loops that Shown returns, the tags' loop included.
 */
#include "LoopPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 1600;
constexpr double kLeft = 70.0;
constexpr double kRight = 30.0;
constexpr double kWaveTop = 50.0;
constexpr double kWaveHeight = 220.0;
constexpr double kRowHeight = 30.0;
constexpr double kAxisHeight = 40.0;
constexpr const char* kFont = "DejaVu Sans";

// Channels run from 0 to 1, as cairo takes them.
struct Colour {
    double r, g, b;
};
constexpr Colour kIntro{0.30, 0.65, 0.35};
constexpr Colour kLoop{0.95, 0.55, 0.15};
constexpr Colour kOutro{0.55, 0.35, 0.75};
constexpr Colour kWave{0.20, 0.30, 0.45};
constexpr Colour kInk{0.15, 0.15, 0.15};
// Row colours, starting again after five rows. The first equals kLoop, so the top row's bar
// matches the loop tinted behind the waveform.
constexpr Colour kRanks[] = {{0.95, 0.55, 0.15},
                             {0.20, 0.55, 0.80},
                             {0.80, 0.30, 0.40},
                             {0.35, 0.60, 0.30},
                             {0.55, 0.45, 0.70}};

class LoopPainter {
  public:
    LoopPainter(cairo_t* context, const PlotSize& pictureSize, const TrackLoops& found)
        : cr(context), size(pictureSize), loops(found) {
        // The floor keeps X and Axis from dividing by zero when the track has no frames.
        seconds = std::max(1e-3, found.analysis.track.Seconds(found.analysis.track.Frames()));
    }

    void Paint(const std::string& title) {
        Fill(0, 0, size.width, size.height, {1, 1, 1});
        Fill(kLeft, kWaveTop, Width(), kWaveHeight, {0.96, 0.96, 0.97});
        const std::vector<const loops::LoopCandidate*> shown = Shown();
        if (!shown.empty()) {
            Sections(*shown.front());
        }
        Waveform();
        for (std::size_t row = 0; row < shown.size(); ++row) {
            Row(row, *shown[row]);
        }
        Axis();
        Font(15, true);
        Text(title, kLeft, 30, kInk);
    }

  private:
    cairo_t* cr;
    PlotSize size;
    const TrackLoops& loops;
    double seconds = 1.0;

    double Width() const { return size.width - kLeft - kRight; }
    double X(std::int64_t frame) const {
        return kLeft + Width() * loops.analysis.track.Seconds(frame) / seconds;
    }
    void Fill(double x, double y, double w, double h, const Colour& c, double alpha = 1.0) {
        cairo_rectangle(cr, x, y, w, h);
        cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
        cairo_fill(cr);
    }
    void Font(double pixels, bool bold) {
        cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, pixels);
    }
    void Text(const std::string& text, double x, double y, const Colour& c) {
        cairo_move_to(cr, x, y);
        cairo_set_source_rgb(cr, c.r, c.g, c.b);
        cairo_show_text(cr, text.c_str());
    }

    // The tags' loop first, then the usable candidates.
    std::vector<const loops::LoopCandidate*> Shown() const {
        // The pointers lead into loops, not to copies: Row compares addresses to recognise the
        // tags' loop.
        std::vector<const loops::LoopCandidate*> shown;
        if (loops.tagged) {
            shown.push_back(&*loops.tagged);
        }
        for (const loops::LoopCandidate& c : loops.candidates) {
            if (c.score >= loops::kUsableScore) {
                shown.push_back(&c);
            }
        }
        return shown;
    }

    void Sections(const loops::LoopCandidate& best) {
        Fill(X(0), kWaveTop, X(best.loopStart) - X(0), kWaveHeight, kIntro, 0.18);
        Fill(X(best.loopStart), kWaveTop, X(best.loopEnd) - X(best.loopStart), kWaveHeight, kLoop,
             0.22);
        if (best.outro) {
            Fill(X(best.outro->start), kWaveTop, X(best.outro->end) - X(best.outro->start),
                 kWaveHeight, kOutro, 0.18);
        }
        Font(12, false);
        Text("intro", X(0) + 4, kWaveTop + 14, kIntro);
        Text("loop", X(best.loopStart) + 4, kWaveTop + 14, kLoop);
        if (best.outro) {
            Text("outro", X(best.outro->start) + 4, kWaveTop + 14, kOutro);
        }
    }

    void Waveform() {
        const std::vector<float>& x = loops.analysis.track.mono;
        // One column for each unit of width, 1500 in a picture 1600 wide. With 3000 samples,
        // column 10 covers samples 20 and 21. A track with fewer samples than columns would leave
        // some spans empty, so a span is at least one sample long and neighbours may share it.
        const auto columns = static_cast<std::size_t>(Width());
        const double middle = kWaveTop + kWaveHeight / 2;
        cairo_set_source_rgb(cr, kWave.r, kWave.g, kWave.b);
        cairo_set_line_width(cr, 1.0);
        for (std::size_t c = 0; c < columns; ++c) {
            const std::size_t from = x.size() * c / columns;
            const std::size_t to = std::max(from + 1, x.size() * (c + 1) / columns);
            // Starting from zero makes each line reach the middle, even where the samples lie on
            // one side of it.
            float low = 0.0f;
            float high = 0.0f;
            for (std::size_t i = from; i < to && i < x.size(); ++i) {
                low = std::min(low, x[i]);
                high = std::max(high, x[i]);
            }
            // The half unit centres the line on its pixel column, so it is not smeared over two.
            const double px = kLeft + static_cast<double>(c) + 0.5;
            // Peaks beyond full scale are clamped to the panel. The extra 0.5 on the lower end
            // gives a silent column a visible length.
            cairo_move_to(cr, px, middle - std::min(1.0f, high) * kWaveHeight / 2);
            cairo_line_to(cr, px, middle - std::max(-1.0f, low) * kWaveHeight / 2 + 0.5);
        }
        cairo_stroke(cr);
    }

    void Row(std::size_t row, const loops::LoopCandidate& c) {
        const double top = kWaveTop + kWaveHeight + 10 + static_cast<double>(row) * kRowHeight;
        const bool tagged = loops.tagged && &c == &*loops.tagged;
        // With a tags' loop, row 0 is that loop and row 1 is #1; without one, row 0 is already #1.
        // The numbers thus equal the ranks in the text report.
        const std::size_t rank = loops.tagged ? row : row + 1;
        const Colour& colour = kRanks[row % (sizeof(kRanks) / sizeof(kRanks[0]))];
        const double from = X(c.loopStart);
        const double to = X(c.loopEnd);
        // A loop too short to show at this scale still gets a bar two units wide.
        Fill(from, top + 4, std::max(2.0, to - from), kRowHeight - 10, colour, 0.85);
        // The jump back from the loop's end to its start.
        cairo_set_source_rgb(cr, kInk.r, kInk.g, kInk.b);
        cairo_set_line_width(cr, 1.5);
        cairo_move_to(cr, to, top + 4);
        cairo_curve_to(cr, to, top - 4, from, top - 4, from, top + 2);
        cairo_stroke(cr);
        char label[64];
        // The temporary string behind c_str() lives until snprintf has returned, as it belongs to
        // the same full expression.
        std::snprintf(label, sizeof(label), "%s %.1f",
                      tagged ? "tags" : ("#" + std::to_string(rank)).c_str(), c.score);
        Font(12, true);
        Text(label, 8, top + kRowHeight - 10, kInk);
        if (c.outro) {
            // Eight units high, on the same centre line as the 20-unit loop bar.
            Fill(X(c.outro->start), top + 10, X(c.outro->end) - X(c.outro->start), kRowHeight - 22,
                 kOutro, 0.6);
        }
    }

    void Axis() {
        const double y = size.height - kAxisHeight + 8;
        cairo_set_source_rgb(cr, kInk.r, kInk.g, kInk.b);
        cairo_set_line_width(cr, 1.0);
        cairo_move_to(cr, kLeft, y);
        cairo_line_to(cr, kLeft + Width(), y);
        cairo_stroke(cr);
        double step = 1.0;
        // Takes the first step that divides the track into at most 15 intervals: 200 s gives 20 at
        // 10 s but 13.3 at 15 s, so ticks fall every 15 s. Past 9000 s no step fits and 600 s
        // stays.
        for (double s : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0}) {
            step = s;
            if (seconds / s <= 15.0) {
                break;
            }
        }
        Font(11, false);
        // The small allowance keeps the last tick when seconds comes out a rounding error below a
        // whole step.
        for (double t = 0.0; t <= seconds + 1e-9; t += step) {
            const double x = kLeft + Width() * t / seconds;
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x, y + 5);
            cairo_stroke(cr);
            char text[32];
            std::snprintf(text, sizeof(text), "%g s", t);
            Text(text, x - 8, y + 18, kInk);
        }
    }
};

}  // namespace

PlotSize LoopPlotSize(std::size_t rows) {
    // No rows still reserve the space of one, which gives 350; three rows give 50 + 220 + 10 + 90
    // + 40 = 410.
    const double height =
        kWaveTop + kWaveHeight + 10 + std::max<std::size_t>(1, rows) * kRowHeight + kAxisHeight;
    return {kWidth, static_cast<int>(height)};
}

void PaintLoops(cairo_t* cr, const PlotSize& size, const std::string& title,
                const TrackLoops& loops) {
    LoopPainter(cr, size, loops).Paint(title);
}
