// drawstyles.h: the view's values drawn as bars, lines or steps (the `drawstyle` attribute;
// points are view/drawbars.h's). A source of columns walks the visible elements and gives one
// column per left edge that draws: one element alone, or, where more elements than columns
// share the width, the run of elements on that edge with the smallest and largest of their
// values and the first and last, so that no style aliases. A painter draws the columns a
// source gives. A run's smallest and largest come from view/extents.h: the table's block
// summaries, or a pass over the run.
#pragma once

#include "view/extents.h"
#include "view/geometry.h"
#include "view/paint.h"
#include "view/paintbars.h"
#include "view/paintreach.h"

#include "engine/scan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace viewpaint {

// The elements on one left edge x, w wide: their first and last values in index order, and the
// smallest and largest of them (all four the one value where the column holds one element).
struct Column {
    double x, w;
    int32_t first, last, lo, hi;
};

// The columns of the elements from start to last, in index order: `walk` (a walk of
// view/paintbars.h) gives them one by one while each has a column of its own; with `spread`
// (more elements than columns, no gap), each run that shares a left edge is one column, found
// by one scan of the run.
template <class Walk>
struct ColumnSource {
    Walk walk;
    int64_t start, last, n;
    const int32_t *values;
    double w, gap;
    bool spread;
    Extents extents;  // each run's smallest and largest value, where `spread`

    template <class Each>
    void operator()(Each &&each) const {
        if (spread) {
            const double dn = static_cast<double>(n);
            paintbars_runs(start, last, n, w, [&](int64_t i, int64_t end, double ex) {
                const double ew = paintbars_w(end - 1, dn, w, ex, 0.0, true);
                if (!(ew >= 1.0)) return;  // as the walk, which draws no element of it
                int32_t lo = 0, hi = 0;
                extents(i, end, &lo, &hi);
                each(Column{ex, ew, values[i], values[end - 1], lo, hi});
            });
            return;
        }
        walk(start, last, n, w, gap, [&](int64_t i, double ex, double ew) {
            const int32_t v = values[i];
            each(Column{ex, ew, v, v, v, v});
        });
    }
};

// How far beyond a layer a line's segments reach once cut. Nearer than fills may: the host
// strokes a long segment through fixed-point slopes, and a nearly upright one that runs some
// 65,000 pixels out lands a whole pixel aside in a small layer, so that a window showing part
// of a view would show the line where its whole picture does not.
constexpr double kLineReach = 4096;

// A polyline in the layer's pixels, each segment cut to within kLineReach of the layer (what
// lies beyond shows nothing), stroked once.
class CutLine {
public:
    CutLine(vn_graphics *g, double sw, double sh)
        : g_(g), l_(-kLineReach), t_(-kLineReach), r_(sw + kLineReach), b_(sh + kLineReach) {}
    // The next point of the line, in view units through the context's transform.
    void to(double x, double y) {
        jgraphics_user_to_device(g_, &x, &y);
        if (!(std::isfinite(x) && std::isfinite(y))) {
            have_ = false;
            return;
        }
        if (have_) segment(px_, py_, x, y);
        px_ = x, py_ = y, have_ = true;
    }

private:
    // The part of the segment inside the reach, by its parameters along the segment.
    void segment(double x0, double y0, double x1, double y1) {
        double a = 0, z = 1;
        const double dx = x1 - x0, dy = y1 - y0;
        auto edge = [&](double p, double q) {  // p t <= q
            if (p == 0) return q >= 0;
            const double t = q / p;
            if (p < 0) a = std::max(a, t);
            else z = std::min(z, t);
            return a <= z;
        };
        if (!(edge(-dx, x0 - l_) && edge(dx, r_ - x0) && edge(-dy, y0 - t_) && edge(dy, b_ - y0))) {
            open_ = false;
            return;
        }
        const double ax = x0 + a * dx, ay = y0 + a * dy, zx = x0 + z * dx, zy = y0 + z * dy;
        if (!open_ || a > 0) moves_.push_back({ax, ay, true});
        moves_.push_back({zx, zy, false});
        open_ = z >= 1;
    }

public:
    // Strokes the line width pixels wide, unzoomed; the matrix is as it was after.
    void stroke(double width) {
        if (moves_.empty()) return;
        jgraphics_save(g_);
        jgraphics_identity_matrix(g_);
        jgraphics_set_line_width(g_, width);
        for (const Move &m : moves_) (m.start ? jgraphics_move_to : jgraphics_line_to)(g_, m.x, m.y);
        jgraphics_stroke(g_);
        jgraphics_restore(g_);
    }

private:
    struct Move {
        double x, y;
        bool start;
    };
    vn_graphics *g_;
    double l_, t_, r_, b_;
    double px_ = 0, py_ = 0;
    bool have_ = false, open_ = false;
    std::vector<Move> moves_;
};

// What the style painters read: the context, the frame, the layer's size, and where a value's
// band lies (its bottom edge at y, ph high, kept to the rows seen for a fill; its middle as it
// is for a line, which is cut where it leaves the reach).
struct StylePaint {
    vn_graphics *g;
    const grafel_frame &f;
    double ph, sw, sh;
    Rows seen;
    double y(double v) const { return std::clamp(grafel_value_to_y(f, v), seen.top, seen.bottom); }
    double mid(double v) const { return grafel_value_to_y(f, v) - ph * 0.5; }
};

// A column's rectangle from top to top + h: added to the path, answering true, where it lies
// within the host's reach; else filled at once, cut there.
inline bool column_rect(const StylePaint &s, double x, double top, double w, double h) {
    Reach reach;
    reach.add(s.g, x, top);
    reach.add(s.g, x + w, top + h);
    if (!reach.within(s.sw, s.sh)) {
        fill_rect(s.g, x, top, w, h, s.sw, s.sh);
        return false;
    }
    jgraphics_rectangle(s.g, x, top, w, h);
    return true;
}

// Bars: each column filled from its value to the band of value 0 (the bottom edge of an
// unsigned view, the zero line of a signed one), over the whole extent of its values; every
// bar in one path and one fill where it lies within reach, else cut.
template <class Columns>
void paint_bars(const StylePaint &s, Columns &columns) {
    const double top0 = s.y(0) - s.ph, bottom0 = s.y(0);
    bool any = false;
    columns([&](const Column &c) {
        const double top = std::min(s.y(c.hi) - s.ph, top0), bottom = std::max(s.y(c.lo), bottom0);
        any |= column_rect(s, c.x, top, c.w, bottom - top);
    });
    if (any) jgraphics_fill(s.g);
}

// The stroke's width: one view unit where the zoom is even, else the thinner axis's.
inline double style_linewidth(const grafel *x) { return std::max(1.0, std::min(x->zoomx, x->zoomy)); }

// Where more elements than columns share the width, a line or steps run up and down each
// column over the extent of its values and from the last value of the column before: each
// column is filled over that span, widened by half the stroke's width either way, all in one
// path and one fill (a stroke that doubles back on itself thousands of times costs far more
// than the pixels it covers).
template <class Columns>
void paint_extents(const grafel *x, const StylePaint &s, Columns &columns) {
    const double half = 0.5 * style_linewidth(x) / x->zoomy;
    auto at = [&](double v) { return std::clamp(s.mid(v), s.seen.top, s.seen.bottom); };
    bool any = false, first = true;
    double before = 0;
    columns([&](const Column &c) {
        double top = at(c.hi), bottom = at(c.lo);
        if (!first) top = std::min(top, before), bottom = std::max(bottom, before);
        first = false;
        before = at(c.last);
        top -= half, bottom += half;
        any |= column_rect(s, c.x, top, c.w, bottom - top);
    });
    if (any) jgraphics_fill(s.g);
}

// Lines: through the middle of each element's value band at the middle of its column, joined
// from column to column; columns of many elements as paint_extents draws them.
template <class Columns>
void paint_lines(const grafel *x, const StylePaint &s, Columns &columns) {
    if (columns.spread) return paint_extents(x, s, columns);
    CutLine line(s.g, s.sw, s.sh);
    columns([&](const Column &c) {
        const double cx = c.x + c.w * 0.5;
        line.to(cx, s.mid(c.first));
    });
    line.stroke(style_linewidth(x));
}

// Steps: a level segment across each column at its value, joined to the next by an upright
// one at the next column's left edge; columns of many elements as paint_extents draws them.
template <class Columns>
void paint_steps(const grafel *x, const StylePaint &s, Columns &columns) {
    if (columns.spread) return paint_extents(x, s, columns);
    CutLine line(s.g, s.sw, s.sh);
    bool first = true;
    double level = 0;
    columns([&](const Column &c) {
        if (!first) line.to(c.x, level);
        first = false;
        line.to(c.x, s.mid(c.first));
        level = s.mid(c.last);
        line.to(c.x + c.w, level);
    });
    line.stroke(style_linewidth(x));
}

// The elements from start to last of `values` (a table of f.n values) in the given style (not
// points), in the context's source colour: the view's own table, or an overlaid one. With
// `summarised` (the store that holds `values`), the columns' spread comes from its summaries
// where it can have them.
template <class Walk>
void drawcolumns_with(Walk walk, const grafel *x, vn_graphics *g, const grafel_paintframe &p, int64_t start,
                      int64_t last, const int32_t *values, int32_t style, tabledata *summarised = nullptr) {
    const grafel_frame &f = p.f;
    const double gap = p.barw > 3.0 ? 1.0 : 0.0;
    const bool spread = gap == 0.0 && static_cast<double>(f.n) > f.w;
    // Summaries are made only for the views that need a column's spread.
    const Extents extents = spread && summarised ? column_extents(summarised, true) : pass_extents(values);
    const ColumnSource<Walk> columns{walk, start, last, f.n, values, f.w, gap, spread, extents};
    const StylePaint s{g, f, p.ph, p.sw(), p.sh(), seen_rows(g, p.sh(), p.ph + 2)};
    switch (style) {
    case GRAFEL_STYLE_BARS: paint_bars(s, columns); break;
    case GRAFEL_STYLE_LINES: paint_lines(x, s, columns); break;
    case GRAFEL_STYLE_STEPS: paint_steps(x, s, columns); break;
    default: break;
    }
}

// The visible elements in the view's draw style (not points), in the context's source colour;
// `summaries` false finds each column's spread by a pass over its values.
template <class Walk>
void drawstyle_with(Walk walk, grafel *x, vn_graphics *g, const grafel_paintframe &p, int64_t start,
                    int64_t last, bool summaries = true) {
    drawcolumns_with(walk, x, g, p, start, last, x->t.store->values, x->drawstyle,
                     summaries ? x->t.store : nullptr);
}

}  // namespace viewpaint
