// drawbars.h: the shadows and points of the view's elements, as a source of bars and a
// painter. A source walks the visible elements and gives one bar per column of elements that
// draws (the value points of a plain walk, or the envelope of each column's values); it may
// be walked more than once, giving the same bars each time. A painter draws the bars a source
// gives; which one is chosen from what the bars are like (choose_painter). grafel_drawbars
// (view/paint.cpp) is the paint's walk; the reference walk, for tests, is the same code with
// every element given.
#pragma once

#include "view/drawstyles.h"
#include "view/extents.h"
#include "view/geometry.h"
#include "view/paint.h"
#include "view/paintbars.h"
#include "view/shadows.h"

#include "engine/scan.h"

#include <cstdint>

namespace viewpaint {

// The elements from the one before the first visible to the last visible, as whole indexes of
// the stored values. Offsets that only "offset" sets may put the window anywhere, even past
// either end of the table; what lies outside it is not drawn.
struct Window {
    int64_t start, last;
};
inline Window bars_window(const grafel *x, const grafel_frame &f) {
    int64_t first = grafel_firstvisible(x, f);
    int64_t last = std::min<int64_t>(grafel_lastvisible(x, f), int64_t{x->t.store->size} - 1);
    return {std::max<int64_t>(0, first - 1), last};
}

// The bars of the visible elements, in index order: `walk` (a walk of view/paintbars.h) gives
// the elements, each a bar at its value; with the envelope on, the elements that share a left
// edge show as one bar from the smallest of their values to the largest, found by one scan of
// the run (where no two share one, that is the bar of each alone). A point beyond the rows
// seen is given at their margin instead, where it and the end of its shadow still show
// nothing.
template <class Walk>
struct BarSource {
    Walk walk;
    const grafel_frame &f;
    Window win;
    Rows seen;
    const int32_t *values;
    double w, h, ph, gap;
    bool spread;  // the envelope: more elements than columns, and no gap
    Extents extents;  // each column's smallest and largest value, for the envelope

    template <class Each>
    void operator()(Each &&each) const {
        auto bar = [&](double top, double bottom, double ex, double ew) {
            const double y = std::clamp(grafel_value_to_y(f, top), seen.top, seen.bottom);
            const double low = std::clamp(grafel_value_to_y(f, bottom), seen.top, seen.bottom);
            Bar b{ex, ew, y, ph + (low - y), f.issigned && top <= 0, y, (f.issigned ? h / 2 : h) - y};
            if (b.below) {
                b.shadowtop = h / 2;
                b.shadowheight = y - h / 2;
            }
            each(b);
        };
        if (spread) {
            const double dn = static_cast<double>(f.n);
            paintbars_runs(win.start, win.last, f.n, w, [&](int64_t i, int64_t end, double ex) {
                const double ew = paintbars_w(end - 1, dn, w, ex, 0.0, true);
                if (!(ew >= 1.0)) return;  // as the walk, which draws no element of it
                int32_t lo = 0, hi = 0;
                extents(i, end, &lo, &hi);
                bar(hi, lo, ex, ew);
            });
            return;
        }
        walk(win.start, win.last, f.n, w, gap, [&](int64_t i, double ex, double ew) {
            bar(values[i], values[i], ex, ew);
        });
    }
};

// What every painter of bars reads: the context, the colours and the shadows' patterns, the
// layer's pixels (sw by sh, its top left the box's pixel ox, oy), and the transform.
struct BarPaint {
    grafel *x;
    vn_graphics *g;
    const vn_rgba *pointcolor;
    double ph;
    double sw, sh, ox, oy;
    bool shadows, halves;
    vn_pattern *upper, *lower;
    bool spread;
    // Not zoomed: a view unit is a pixel of the box.
    bool unzoomed;
    // Where the view is zoomed, its scroll in view units.
    double shiftx, shifty;

    void shadow(const Bar &b) const {
        jgraphics_set_source(g, b.below ? lower : upper);
        fill_rect(g, b.x, b.shadowtop, b.w, b.shadowheight, sw, sh);
    }
    void point(const Bar &b) const { fill_rect(g, b.x, b.y - ph, b.w, b.pointh, sw, sh); }
    // A bar's shadow and point, a fill each, the point colour the source after it.
    void one(const Bar &b) const {
        if (shadows) {
            shadow(b);
            jgraphics_set_source_jrgba(g, pointcolor);
        }
        point(b);
    }
    // Whether all of a bar, its point and its shadow, lies within reach of the layer as given.
    bool near(const Bar &b) const {
        Reach reach;
        reach.add(g, b.x, std::min(b.shadowlo(), b.y - ph));
        reach.add(g, b.x + b.w, std::max(b.shadowhi(), b.y - ph + b.pointh));
        return reach.within(sw, sh);
    }
};

// The points of the bars. The envelope's bars reach over many rows each, and a fill costs a
// step per row it covers: they are given as one path and filled once, where all of them lie
// within reach.
template <class Bars>
void paint_points(const BarPaint &c, Bars &bars) {
    bool shared = c.spread;
    if (shared && !c.unzoomed) bars([&](const Bar &b) { shared = shared && c.near(b); });
    if (!shared) {
        bars([&](const Bar &b) { c.point(b); });
        return;
    }
    bars([&](const Bar &b) { jgraphics_rectangle(c.g, b.x, b.y - c.ph, b.w, b.pointh); });
    jgraphics_fill(c.g);
}

// Each bar in its order, its shadow and then its point.
template <class Bars>
void paint_each(const BarPaint &c, Bars &bars) {
    bars([&](const Bar &b) { c.one(b); });
}

// The envelope's bars: every shadow first, a fill each, then the points.
template <class Bars>
void paint_envelope(const BarPaint &c, Bars &bars) {
    if (c.shadows) {
        bars([&](const Bar &b) { c.shadow(b); });
        jgraphics_set_source_jrgba(c.g, c.pointcolor);
    }
    paint_points(c, bars);
}

// Bars that keep to whole pixel columns of their own, with shadows. No pixel is touched by two
// bars, so the order among them cannot change a pixel: the shadows are drawn before the
// points, so that each point still lies over its own shadow; their whole pixels through a
// layer where the view is not zoomed, and the rest, the rows they cover in part, in one path
// and one fill per pattern. A shared fill of gradient rectangles rounds each pixel as their
// fills one by one do, when each rectangle is given with a positive height and no transform
// moves them; a plain colour of partial alpha does not always, so the points keep a fill each
// (but the envelope's, above).
template <class Bars>
void paint_batched(const BarPaint &c, Bars &bars) {
    vn_graphics *g = c.g;
    grafel *x = c.x;
    // The first fill that reaches a surface still clear is composited another way than those
    // after it, and rounds the pixels it covers in part differently. So the bars are drawn
    // one by one, in their order, until one of them surely reached the surface; the others
    // follow the shared way, on a surface that is no longer clear in either picture.
    const long width = surface_side(c.sw), height = surface_side(c.sh);
    // Whether a fill reaches the surface's pixels, through the zoom.
    auto reaches = [&](double alpha, double bx, double bw, double top, double bottom) {
        const double zx = x->zoomx, zy = x->zoomy;
        const double across = std::min(zx * (bx + bw + c.shiftx) - c.ox, double(width)) -
                              std::max(zx * (bx + c.shiftx) - c.ox, 0.0);
        const double down = std::min(zy * (bottom + c.shifty) - c.oy, double(height)) -
                            std::max(zy * (top + c.shifty) - c.oy, 0.0);
        return alpha >= kSurelySeen && across > 0 && down > 0;
    };
    const ShadowStops stops = shadow_stops(x);
    const double shadowseen = std::max(stops.top.alpha, stops.blend.alpha);
    int64_t alone = 0;
    bool reached = false;
    bars([&](const Bar &b) {
        if (reached) return;
        c.one(b);
        ++alone;
        reached = reaches(c.pointcolor->alpha, b.x, b.w, b.y - c.ph, b.y - c.ph + b.pointh) ||
                  reaches(shadowseen, b.x, b.w, b.shadowlo(), b.shadowhi());
    });
    auto rest = [&](auto &&each) {
        int64_t k = 0;
        bars([&](const Bar &b) {
            if (k++ >= alone) each(b);
        });
    };
    if (c.unzoomed && fill_shadow_pixels(rest, c.halves, c.upper, c.lower, g, c.sw, c.sh, c.ox, c.oy)) {
        // What is left: the row each end of a shadow covers in part, or the one row of a
        // shadow that begins and ends inside it. Rows outside the layer show nothing.
        fill_shadow_paths(rest, c.halves, c.upper, c.lower, g, [&](const Bar &b) {
            const double lo = b.shadowlo(), hi = b.shadowhi();
            auto part = [&](double a, double z) {
                if (a < z && z > c.oy && a < c.oy + double(height)) jgraphics_rectangle(g, b.x, a, b.w, z - a);
            };
            if (std::ceil(lo) > std::floor(hi)) {
                part(lo, hi);
            } else {
                part(lo, std::ceil(lo));
                part(std::floor(hi), hi);
            }
        });
    } else {
        fill_shadow_paths(rest, c.halves, c.upper, c.lower, g, [&](const Bar &b) {
            jgraphics_rectangle(g, b.x, b.shadowlo(), b.w, b.shadowhi() - b.shadowlo());
        });
    }
    jgraphics_set_source_jrgba(g, c.pointcolor);
    paint_points(c, rest);
}

enum class BarPainter { each, envelope, batched };

// The painter for the bars: batched where `batch` allows it, the bars have shadows and are
// seen to keep to whole pixel columns of their own (zoomed, where the zoom on each axis is a
// whole number and the scroll moves them by whole pixels, and every bar lies within reach:
// there the gradients are sampled as without the zoom, and the shared fills give each pixel
// what the fills one by one give); else the envelope's, or one by one.
template <class Bars>
BarPainter choose_painter(const BarPaint &c, Bars &bars, bool batch) {
    const grafel *x = c.x;
    auto whole = [](double zoom, double shift) {
        return zoom == std::floor(zoom) && zoom < 1e6 && zoom * shift == std::floor(zoom * shift);
    };
    const bool columns = c.unzoomed || (whole(x->zoomx, c.shiftx) && whole(x->zoomy, c.shifty));
    if (batch && c.shadows && columns) {
        double end = -INFINITY;
        bars([&](const Bar &b) {
            batch = batch && b.x >= end && b.w > 0 && (c.unzoomed || c.near(b));
            end = b.x + b.w;
        });
    } else {
        batch = false;
    }
    if (batch) return BarPainter::batched;
    return c.spread ? BarPainter::envelope : BarPainter::each;
}

// Shadows and points of the elements that `walk` gives, on g, the paint's layer; in another
// draw style, its shapes (view/drawstyles.h), without shadows. `batch` false paints one by one
// always, and `summaries` false finds each column's spread by a pass over its values: the
// reference picture.
template <class Walk>
void drawbars_with(Walk walk, bool batch, grafel *x, vn_graphics *g, const vn_rgba *pointcolor,
                   const grafel_paintframe &p, bool summaries = true) {
    const grafel_frame &f = p.f;
    if (x->drawstyle != GRAFEL_STYLE_POINTS) {
        const Window win = bars_window(x, f);
        drawstyle_with(walk, x, g, p, win.start, win.last, summaries);
        return;
    }
    const double w = f.w, h = f.h, ph = p.ph;
    const double gap = p.barw > 3.0 ? 1.0 : 0.0;
    // One pattern from the top to the bottom edge; a signed table's shadows meet at the middle
    // line, so it has one for each half.
    const bool shadows = x->shadowalpha != 0.0;
    const bool halves = shadows && f.issigned;
    pattern_guard upper(shadows ? grafel_shadowpattern(x, 0, halves ? h / 2 : h, 1) : nullptr);
    pattern_guard lower(halves ? grafel_shadowpattern(x, h / 2, h / 2, 0) : nullptr);
    const bool spread = x->envelope && gap == 0.0 && static_cast<double>(f.n) > w;
    // Summaries are made only for the views that need a column's spread.
    const Extents extents = spread ? column_extents(x->t.store, summaries) : pass_extents(x->t.store->values);
    const BarSource<Walk> bars{walk, f, bars_window(x, f), seen_rows(g, p.sh(), ph + 2),
                               x->t.store->values, w, h, ph, gap, spread, extents};
    const bool unzoomed = x->zoomx == 1.0 && x->zoomy == 1.0;
    const BarPaint c{x, g, pointcolor, ph, p.sw(), p.sh(), p.ox(), p.oy(), shadows, halves,
                     upper.get(), lower.get(), spread, unzoomed,
                     unzoomed ? 0.0 : f.w * x->offsetx, unzoomed ? 0.0 : f.h * x->offsety};
    switch (choose_painter(c, bars, batch)) {
    case BarPainter::batched: paint_batched(c, bars); break;
    case BarPainter::envelope: paint_envelope(c, bars); break;
    case BarPainter::each: paint_each(c, bars); break;
    }
}

}  // namespace viewpaint
