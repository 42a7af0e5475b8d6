/*
 * Paints an arrangement with cairo: a lane of sample blocks, the waveform below it, the cut, the
 * fade, a time axis and a heading. The layout fixes how seconds map to pixels and has to be the
 * one the envelope was rendered for, since column i is drawn at pixel i from the left margin.
 * Painting runs in a fixed order, later parts covering earlier ones, with colours assigned before
 * anything uses them. Text is measured in the font selected at that moment, so the font is set
 * before measuring and drawing. The boxes of the drawn labels are gathered along the way and
 * returned.
 */
#include "ArrangementPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// Channels run from 0 to 1, as cairo takes them.
struct Rgb {
    double r, g, b;
};

constexpr Rgb kIntroColour{0.18, 0.62, 0.42};
constexpr Rgb kOutroColour{0.53, 0.35, 0.73};
// Loops take these by their sample, in the order they first play.
constexpr Rgb kLoopColours[] = {{0.20, 0.46, 0.83}, {0.93, 0.55, 0.13}, {0.09, 0.63, 0.68},
                                {0.84, 0.31, 0.46}, {0.47, 0.52, 0.18}, {0.44, 0.34, 0.24}};
constexpr Rgb kInk{0.13, 0.15, 0.18};
constexpr Rgb kMuted{0.42, 0.45, 0.50};
constexpr Rgb kPanel{0.955, 0.962, 0.972};
constexpr Rgb kCut{0.85, 0.11, 0.14};
constexpr const char* kFont = "DejaVu Sans";

// Lengths scale with the picture's height; 1 at 400 pixels.
double Unit(const PlotSize& size) {
    // A height of 800 gives 2. A height of 200 would give 0.5 and is raised to 0.7 to keep text
    // readable, and 1600 is held at 3.
    return std::clamp(size.height / 400.0, 0.7, 3.0);
}

std::string SecondsLabel(double seconds, double step) {
    char text[32];
    // Steps below a second need the decimal, or neighbouring ticks at 0.2 s and 0.4 s would both
    // read "0 s".
    std::snprintf(text, sizeof(text), step < 1.0 ? "%.1f s" : "%.0f s", seconds);
    return text;
}

std::string ShortSeconds(REFERENCE_TIME time) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f s", ReferenceTimeToSeconds(time));
    return text;
}

// Meant for one Paint per object: entryColours and labels only grow, so a second call would add to
// those of the first.
class Painter {
  public:
    Painter(cairo_t* context, const PlotSize& pictureSize, const PlotLayout& plotLayout)
        : cr(context), size(pictureSize), layout(plotLayout), u(Unit(pictureSize)) {
        // At 400 pixels the unit is 1, so the lane spans 38 to 92 and the waveform 102 to 366,
        // leaving 34 pixels below for the axis.
        laneTop = 38 * u;
        laneBottom = laneTop + 54 * u;
        waveTop = laneBottom + 10 * u;
        waveBottom = size.height - 34 * u;
    }

    std::vector<PlacedLabel> Paint(const PlotContent& content) {
        Fill(0, 0, size.width, size.height, {1, 1, 1});
        Fill(layout.left, waveTop, layout.right - layout.left, waveBottom - waveTop, kPanel);
        // Comes before the blocks, the waveform, the block labels and the legend, which read the
        // colours it fills in.
        AssignColours(content.entries);
        Blocks(content.entries);
        Waveform(content);
        Seams(content.entries);
        const double cut = X(ReferenceTimeToSeconds(content.requested));
        Unplayed(cut);
        BlockLabels(content.entries, cut);
        // The label is only placed here. Fade needs its ground to keep clear of it, and Cut draws
        // it afterwards so that it lies over the fade lines.
        const PlacedLabel cutLabel = CutLabel(cut, content.requested);
        Fade(content, CutLabelGround(cutLabel));
        Cut(cut, cutLabel);
        TimeAxis();
        Heading(content);
        return labels;
    }

  private:
    cairo_t* cr;
    PlotSize size;
    PlotLayout layout;
    double u;
    double laneTop, laneBottom, waveTop, waveBottom;
    std::map<SampleId, Rgb> loopColours;
    // Runs parallel to the entries: index i is the colour of entry i.
    std::vector<Rgb> entryColours;
    std::vector<PlacedLabel> labels;

    double X(double seconds) const {
        // With edges at 18 and 782 and a span of 100 s, 50 s lands on 400. LayOutPlot keeps the
        // span above zero.
        return layout.left + (layout.right - layout.left) * seconds / layout.span;
    }
    double Y(double value) const {
        // Full scale fills the panel: 1 is its top, -1 its bottom and 0 the middle, which is 234
        // for a panel from 102 to 366.
        const double middle = (waveTop + waveBottom) / 2;
        return middle - value * (waveBottom - waveTop) / 2;
    }
    void Colour(const Rgb& c, double alpha = 1.0) {
        cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
    }
    void Fill(double x, double y, double w, double h, const Rgb& c, double alpha = 1.0) {
        cairo_rectangle(cr, x, y, w, h);
        Colour(c, alpha);
        cairo_fill(cr);
    }
    void Font(double pixels, bool bold) {
        // The font stays selected on the context until the next call, and TextWidth, Box and
        // Fitted measure with whatever is selected.
        cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, pixels * u);
    }
    double TextWidth(const std::string& text) {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text.c_str(), &extents);
        // The advance counts spaces at the ends too, where the inked width would not.
        return extents.x_advance;
    }
    // The box of the text at x (its left, centre or right for align 0, 0.5, 1), baseline y.
    PlacedLabel Box(const std::string& text, double x, double y, double align) {
        cairo_font_extents_t font;
        cairo_font_extents(cr, &font);
        const double width = TextWidth(text);
        // A text 40 wide at x 100 starts at 100, 80 or 60 for an align of 0, 0.5 or 1.
        const double left = x - align * width;
        // Height comes from the font and not from the letters, so labels in one font on one
        // baseline have boxes of equal height.
        return {text, left, y - font.ascent, left + width, y + font.descent};
    }
    // Draws the text there and returns its box.
    PlacedLabel Text(const std::string& text, double x, double y, double align, const Rgb& c,
                     double alpha = 1.0) {
        const PlacedLabel box = Box(text, x, y, align);
        cairo_move_to(cr, box.left, y);
        Colour(c, alpha);
        cairo_show_text(cr, text.c_str());
        return box;
    }
    // Draws the text and keeps its box among the picture's labels.
    void Label(const std::string& text, double x, double y, double align, const Rgb& c,
               double alpha = 1.0) {
        // Fitted returns an empty text when there is no room; such a label is neither drawn nor
        // recorded.
        if (!text.empty()) {
            labels.push_back(Text(text, x, y, align, c, alpha));
        }
    }
    // As much of the text as fits in width, shortened with an ellipsis; empty when too little
    // of it would be left to read.
    std::string Fitted(const std::string& text, double width) {
        if (TextWidth(text) <= width) {
            return text;
        }
        constexpr std::size_t kLeast = 5;
        // Tries the longest cut first and stops at five: an eight-letter ASCII name is tried with
        // 7, 6 and 5 letters. A text of five or fewer that does not fit gives an empty result.
        for (std::size_t keep = text.size(); keep-- > kLeast;) {
            const std::string shorter = text.substr(0, keep) + "\u2026";
            if (TextWidth(shorter) <= width) {
                return shorter;
            }
        }
        return "";
    }

    void AssignColours(const std::vector<ArrangedSample>& entries) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // The roles go by position, not by sample. A single entry is both first and last and
            // takes the intro's colour.
            const bool intro = i == 0;
            const bool outro = i + 1 == entries.size();
            if (!intro && !outro && loopColours.count(entries[i].id) == 0) {
                // Taken before the id is inserted, so the first loop gets index 0. A seventh loop
                // sample gets 6 % 6 = 0 and shares the first colour.
                const std::size_t next = loopColours.size() % std::size(kLoopColours);
                loopColours[entries[i].id] = kLoopColours[next];
            }
            entryColours.push_back(intro   ? kIntroColour
                                   : outro ? kOutroColour
                                           : loopColours[entries[i].id]);
        }
    }

    void Blocks(const std::vector<ArrangedSample>& entries) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const double x0 = X(ReferenceTimeToSeconds(entries[i].start));
            const double x1 = X(ReferenceTimeToSeconds(entries[i].start + entries[i].duration));
            // A pixel of white between neighbours marks the seam in the lane.
            const double gap = x1 - x0 > 3 ? 0.5 : 0.0;
            Fill(x0 + gap, laneTop, x1 - x0 - 2 * gap, laneBottom - laneTop, entryColours[i]);
        }
    }

    // Names and lengths, white on the blocks that play, in their colour on those washed out.
    void BlockLabels(const std::vector<ArrangedSample>& entries, double cut) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const ArrangedSample& e = entries[i];
            const double x0 = X(ReferenceTimeToSeconds(e.start));
            const double x1 = X(ReferenceTimeToSeconds(e.start + e.duration));
            // An entry without a file shows its id. Otherwise folder and extension go, so
            // "samples/loop1.wav" reads "loop1".
            const std::string name = e.file.empty() ? "id " + std::to_string(e.id)
                                                    : std::filesystem::path(e.file).stem().string();
            Font(13, true);
            // Leaves four units free on either side. When not even a shortened name fits, the
            // length is left out as well.
            const std::string label = Fitted(name, x1 - x0 - 8 * u);
            if (label.empty()) {
                continue;
            }
            const double middle = (x0 + x1) / 2;
            const std::string length = ShortSeconds(e.duration);
            Font(11, false);
            // Measured in the smaller font selected just above, the one the length is drawn in.
            const bool lengthFits = TextWidth(length) <= x1 - x0 - 8 * u;
            // A label across the cut changes colour there.
            for (bool played : {true, false}) {
                cairo_save(cr);
                // The first pass is clipped to the left of the cut and the second to the right, so
                // the same text drawn twice at the same place shows each half in its own colour.
                cairo_rectangle(cr, played ? 0 : cut, laneTop, played ? cut : size.width - cut,
                                laneBottom - laneTop);
                cairo_clip(cr);
                const Rgb ink = played ? Rgb{1, 1, 1} : entryColours[i];
                Font(13, true);
                const PlacedLabel shownName = Text(label, middle, laneTop + 24 * u, 0.5, ink);
                // Both passes give the same box, so it is recorded in one of them only, even for a
                // block that lies wholly beyond the cut.
                if (played) {
                    labels.push_back(shownName);
                }
                if (lengthFits) {
                    Font(11, false);
                    const PlacedLabel seconds =
                        Text(length, middle, laneTop + 42 * u, 0.5, ink, 0.85);
                    if (played) {
                        labels.push_back(seconds);
                    }
                }
                // Lifts the clip, which would otherwise narrow the next pass to nothing. It also
                // brings back the earlier font, which is why the font is set inside each pass.
                cairo_restore(cr);
            }
        }
    }

    void Waveform(const PlotContent& content) {
        const WaveformEnvelope& envelope = content.envelope;
        const std::size_t columns = envelope.low.size();
        cairo_set_line_width(cr, 1.0);
        Colour(kMuted, 0.35);
        cairo_move_to(cr, layout.left, Y(0));
        cairo_line_to(cr, layout.right, Y(0));
        cairo_stroke(cr);
        for (std::size_t i = 0; i < content.entries.size(); ++i) {
            const ArrangedSample& e = content.entries[i];
            // Positions are counted in columns, which are also pixels: a start at 30 s with 0.1 s
            // a column is 300.
            const double from = ReferenceTimeToSeconds(e.start) / envelope.secondsPerColumn;
            const double to =
                ReferenceTimeToSeconds(e.start + e.duration) / envelope.secondsPerColumn;
            // Rounded outwards, so an entry from 300.4 to 450.2 takes columns 300 to 450. A column
            // on a seam is drawn by both neighbours, and the clip gives each its share.
            const auto first = static_cast<std::size_t>(std::max(0.0, std::floor(from)));
            const auto last = std::min(columns, static_cast<std::size_t>(std::ceil(to)));
            cairo_save(cr);
            cairo_rectangle(cr, layout.left + from, waveTop, to - from, waveBottom - waveTop);
            cairo_clip(cr);
            const Rgb& c = entryColours[i];
            Colour({c.r * 0.78, c.g * 0.78, c.b * 0.78});
            // One column a pixel: smoothing its edges would only blur them.
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            for (std::size_t run = first; run < last;) {
                // Low above high marks a column without audio. It is skipped, so the outline
                // breaks there and a new shape starts after it.
                if (envelope.low[run] > envelope.high[run]) {
                    ++run;
                    continue;
                }
                std::size_t end = run;
                // Extends the run to the next empty column or the end of the entry; each run
                // becomes one closed shape.
                while (end < last && envelope.low[end] <= envelope.high[end]) {
                    ++end;
                }
                // Upper edge left to right, lower edge back; at least a pixel thick.
                for (std::size_t k = run; k < end; ++k) {
                    const double x = layout.left + static_cast<double>(k) + 0.5;
                    // Half a pixel above the middle here and half below on the way back leave
                    // silence as a thin line instead of nothing.
                    const double y = std::min(Y(envelope.high[k]), Y(0) - 0.5);
                    // The first point is moved to the left border of its pixel, or the shape would
                    // start in the middle of the column.
                    k == run ? cairo_move_to(cr, x - 0.5, y) : cairo_line_to(cr, x, y);
                }
                cairo_line_to(cr, layout.left + static_cast<double>(end),
                              Y(envelope.high[end - 1]));
                // Testing before the decrement visits end - 1 down to run and stops correctly when
                // run is 0, where an unsigned index would wrap.
                for (std::size_t k = end; k-- > run;) {
                    const double x = layout.left + static_cast<double>(k) + 0.5;
                    cairo_line_to(cr, x, std::max(Y(envelope.low[k]), Y(0) + 0.5));
                }
                cairo_close_path(cr);
                cairo_fill(cr);
                run = end;
            }
            cairo_restore(cr);
        }
    }

    void Seams(const std::vector<ArrangedSample>& entries) {
        const double dash[] = {3 * u, 3 * u};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_set_line_width(cr, 1.0);
        Colour(kInk, 0.45);
        // Starts at the second entry, since the beginning of the first is not a seam.
        for (std::size_t i = 1; i < entries.size(); ++i) {
            // A line one pixel wide centred on half a pixel covers one pixel column; centred on a
            // whole number it would blur over two.
            const double x = std::round(X(ReferenceTimeToSeconds(entries[i].start))) + 0.5;
            cairo_move_to(cr, x, waveTop);
            cairo_line_to(cr, x, waveBottom);
        }
        cairo_stroke(cr);
        // The dash pattern stays on the context, so without this the hatching, the cut line and
        // the axis would be dashed too.
        cairo_set_dash(cr, nullptr, 0, 0);
    }

    // The arranged piece beyond the requested length is never played: washed out and hatched.
    void Unplayed(double cut) {
        // Nothing to wash out when the piece ends at the cut or within half a pixel of it.
        if (cut >= layout.right - 0.5) {
            return;
        }
        const double w = layout.right - cut;
        // Drawn over the finished blocks and waveform, which still show through the 62 percent
        // white.
        Fill(cut, laneTop, w, waveBottom - laneTop, {1, 1, 1}, 0.62);
        cairo_save(cr);
        cairo_rectangle(cr, cut, laneTop, w, waveBottom - laneTop);
        cairo_clip(cr);
        cairo_set_line_width(cr, 1.0);
        Colour(kMuted, 0.35);
        const double spacing = 7 * u;
        // The lines lean right by the height of the area, so the first starts that far left of the
        // cut to fill the upper left corner. The clip takes away what sticks out.
        for (double x = cut - (waveBottom - laneTop); x < layout.right; x += spacing) {
            cairo_move_to(cr, x, waveBottom);
            cairo_line_to(cr, x + (waveBottom - laneTop), laneTop);
        }
        cairo_stroke(cr);
        cairo_restore(cr);
        Font(11, false);
        Label(Fitted("not played", w - 8 * u), cut + w / 2, waveBottom - 8 * u, 0.5, kInk, 0.8);
    }

    // The gain of the fade-out: full at its start, none at the cut, over the envelope's height.
    // Its label stands beside its start, on the row below the cut's label where the two would
    // meet, as they do where a long piece's fade is a few pixels wide.
    void Fade(const PlotContent& content, const PlacedLabel& cutGround) {
        if (content.fade <= 0 || content.requested <= 0) {
            return;
        }
        const double end = ReferenceTimeToSeconds(content.requested);
        const double length = ReferenceTimeToSeconds(content.fade);
        // A fade longer than the piece starts at 0 with part of its gain already gone: 15 s of
        // fade on a 10 s piece gives a gain of 10 / 15, about 0.67.
        const double start = std::max(0.0, end - length);
        const double gain = std::min(1.0, (end - start) / length);
        cairo_set_line_width(cr, 1.5 * u);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        Colour(kInk, 0.75);
        // The same line above and below the middle: level up to the start of the fade, then
        // falling to 0 at the cut.
        for (double side : {1.0, -1.0}) {
            cairo_move_to(cr, X(0), Y(side));
            cairo_line_to(cr, X(start), Y(side * gain));
            cairo_line_to(cr, X(end), Y(0));
        }
        cairo_stroke(cr);
        Font(12, true);
        const std::string label = "fade " + ShortSeconds(content.fade);
        const double x = X(start);
        // The label goes left of the fade's start when it fits there with 12 units to spare, else
        // right of it.
        const bool roomLeft = x - layout.left > TextWidth(label) + 12 * u;
        const double at = roomLeft ? x - 6 * u : x + 6 * u;
        const double align = roomLeft ? 1.0 : 0.0;
        double baseline = Y(1) + 16 * u;
        // The font selected here is also the one Label draws with, so the tested box is the one
        // that appears. On overlap the baseline moves from 16 to 36 units below the panel's top.
        if (Overlap(Box(label, at, baseline, align), cutGround)) {
            baseline = cutGround.bottom + 14 * u;
        }
        Label(label, at, baseline, align, kInk);
    }

    // The cut's label beside its line: right of it where there is room, else left of it.
    PlacedLabel CutLabel(double x, REFERENCE_TIME requested) {
        Font(12, true);
        char text[48];
        std::snprintf(text, sizeof(text), "cut %.3f s", ReferenceTimeToSeconds(requested));
        const bool roomRight = layout.right - x > TextWidth(text) + 12 * u;
        // Measures without drawing or recording. Cut selects the same font again and draws from
        // the box's left edge, so what appears matches this box.
        return Box(text, roomRight ? x + 6 * u : x - 6 * u, waveTop + 17 * u,
                   roomRight ? 0.0 : 1.0);
    }
    // The white ground the cut's label stands on.
    PlacedLabel CutLabelGround(const PlacedLabel& label) const {
        // Its top and bottom are fixed to the panel, not to the text. Fade tests against this same
        // box that Cut fills, so the two agree on the space taken.
        return {label.text, label.left - 3 * u, waveTop + 4 * u, label.right + 3 * u,
                waveTop + 22 * u};
    }
    static bool Overlap(const PlacedLabel& a, const PlacedLabel& b) {
        // Boxes that only touch do not overlap: one ending at 100 and one starting at 100 give
        // false.
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    }

    void Cut(double x, const PlacedLabel& label) {
        cairo_set_line_width(cr, 2.0 * u);
        Colour(kCut);
        cairo_move_to(cr, x, laneTop - 6 * u);
        cairo_line_to(cr, x, waveBottom);
        cairo_stroke(cr);
        const PlacedLabel ground = CutLabelGround(label);
        // The ground goes over the waveform and fade lines and under the text, which keeps the
        // label legible.
        Fill(ground.left, ground.top, ground.right - ground.left, ground.bottom - ground.top,
             {1, 1, 1}, 0.9);
        Font(12, true);
        Label(label.text, label.left, waveTop + 17 * u, 0.0, kCut);
    }

    void TimeAxis() {
        const double pixelsPerSecond = (layout.right - layout.left) / layout.span;
        static const double steps[] = {0.1, 0.2, 0.5, 1,   2,    5,    10,   20,   30,
                                       60,  120, 300, 600, 1200, 1800, 3600, 7200, 18000};
        // The largest step is the fallback when even that leaves labels closer than 64 units.
        double step = steps[std::size(steps) - 1];
        for (double s : steps) {
            // Takes the smallest step with room for a label: at 7.64 pixels a second and unit 1, 5
            // s gives 38 pixels and 10 s gives 76, so 10 s is chosen.
            if (s * pixelsPerSecond >= 64 * u) {
                step = s;
                break;
            }
        }
        const double axis = waveBottom + 0.5;
        cairo_set_line_width(cr, 1.0);
        Colour(kInk, 0.7);
        cairo_move_to(cr, layout.left, axis);
        cairo_line_to(cr, layout.right, axis);
        Font(11, false);
        for (int i = 0;; ++i) {
            // Ticks stand every half step, and the even ones are labelled: a 10 s step gives 0, 5,
            // 10, with numbers at 0 and 10. Multiplying by i avoids the rounding error that
            // repeated adding would build up.
            const double minor = i * step / 2;
            // The small allowance keeps a tick that falls exactly on the end of the span.
            if (minor > layout.span + 1e-9) {
                break;
            }
            const double x = std::round(X(minor)) + 0.5;
            const bool major = i % 2 == 0;
            cairo_move_to(cr, x, axis);
            cairo_line_to(cr, x, axis + (major ? 6 : 3) * u);
            if (major) {
                const std::string label = SecondsLabel(minor, step);
                const double w = TextWidth(label);
                // Labels are centred on their tick but pushed inwards at the edges of the picture,
                // so the first and last are not cut off.
                const double at = std::clamp(x - w / 2, 0.0, size.width - w);
                Label(label, at, axis + 19 * u, 0.0, kInk, 0.8);
                // The axis and ticks gather in one path that is stroked after the loop in the
                // colour then current. Label sets its own colour, so this one has to be put back.
                Colour(kInk, 0.7);
            }
        }
        cairo_stroke(cr);
    }

    void Heading(const PlotContent& content) {
        Font(15, true);
        const double baseline = 24 * u;
        const std::string title = Fitted(content.title, layout.right - layout.left);
        Label(title, layout.left, baseline, 0.0, kInk);
        // The title is measured before the font changes, since its width depends on the larger
        // bold font. Each part after it gets what is left of the row, and nothing when the rest is
        // too narrow.
        double x = layout.left + TextWidth(title) + 12 * u;
        Font(12, false);
        char numbers[160];
        REFERENCE_TIME arranged = 0;
        if (!content.entries.empty()) {
            // The end of the last entry is taken as the arranged length; without entries it stays
            // 0.
            arranged = content.entries.back().start + content.entries.back().duration;
        }
        std::snprintf(numbers, sizeof(numbers), "%.3f s requested, %.3f s arranged, %zu entries",
                      ReferenceTimeToSeconds(content.requested), ReferenceTimeToSeconds(arranged),
                      content.entries.size());
        const std::string shown = Fitted(numbers, layout.right - x);
        Label(shown, x, baseline, 0.0, kMuted);
        x += TextWidth(shown) + 12 * u;
        Font(12, true);
        const std::string notice = Fitted(content.notice, layout.right - x);
        Label(notice, x, baseline, 0.0, kCut);
        x += TextWidth(notice) + 12 * u;

        // The legend, right-aligned, where it does not crowd the title.
        const std::vector<ArrangedSample>& entries = content.entries;
        std::vector<std::pair<std::string, std::vector<Rgb>>> keys;
        // An intro of no length has no visible block, so the legend leaves it out; the outro is
        // treated alike.
        if (!entries.empty() && entries.front().duration > 0) {
            keys.push_back({"intro", {kIntroColour}});
        }
        if (!loopColours.empty()) {
            std::vector<Rgb> loops;
            for (std::size_t i = 0; i < std::min<std::size_t>(2, loopColours.size()); ++i) {
                // Colours come from the palette in the order they were handed out. The map is
                // sorted by sample id, so its first two need not be the first two that play.
                loops.push_back(kLoopColours[i]);
            }
            keys.push_back({loopColours.size() > 1 ? "loops" : "loop", loops});
        }
        // A single entry is painted as the intro, so it gets no outro key.
        if (entries.size() > 1 && entries.back().duration > 0) {
            keys.push_back({"outro", {kOutroColour}});
        }
        Font(12, false);
        const double swatch = 12 * u;
        double width = 0;
        for (const auto& key : keys) {
            width += swatch + 5 * u + TextWidth(key.first) + 14 * u;
        }
        // The width counts a gap of 14 units after each key. Adding one back cancels the gap after
        // the last, so its text ends at the right edge.
        double at = layout.right - width + 14 * u;
        if (at < x) {
            // The legend is dropped as a whole when it would run into the heading's text.
            return;
        }
        for (const auto& [name, colours] : keys) {
            // Two loop colours share one swatch: at unit 1 each takes 6 of its 12 pixels.
            const double part = swatch / static_cast<double>(colours.size());
            for (std::size_t i = 0; i < colours.size(); ++i) {
                Fill(at + part * static_cast<double>(i), baseline - swatch + 1, part, swatch,
                     colours[i]);
            }
            at += swatch + 5 * u;
            Label(name, at, baseline, 0.0, kInk);
            at += TextWidth(name) + 14 * u;
        }
    }
};

}  // namespace

std::size_t PlotLayout::Columns() const {
    // One column for each pixel between the margins, and at least 1, so callers can divide by it.
    return static_cast<std::size_t>(std::max(1.0, std::round(right - left)));
}

PlotLayout LayOutPlot(const PlotSize& size, double spanSeconds) {
    // Rounded to whole pixels so that envelope columns line up with pixel columns. A picture of
    // 800 by 400 gets margins of 18 and 764 columns.
    const double margin = std::round(18 * Unit(size));
    PlotLayout layout;
    layout.left = margin;
    layout.right = size.width - margin;
    // An empty piece gets a span of 1 s, because the painter divides by it.
    layout.span = spanSeconds > 0 ? spanSeconds : 1.0;
    return layout;
}

std::vector<PlacedLabel> PaintArrangement(cairo_t* cr, const PlotSize& size,
                                          const PlotLayout& layout, const PlotContent& content) {
    // A new Painter for each picture, so no colours or labels carry over from an earlier one.
    return Painter(cr, size, layout).Paint(content);
}
