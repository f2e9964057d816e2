// shadows.h: the shadows under the view's points. A shadow is a gradient from a point down to
// the bottom edge (to the middle line, from either side, in a signed table). Drawn one fill
// each they cost a step per pixel row and column they cover, so where the bars keep to whole
// pixel columns of their own the painters fill many at once (view/drawbars.h); these are the
// pieces they share.
#pragma once

#include "view/paintreach.h"

#include <cstdint>
#include <vector>

namespace viewpaint {

// Where one element's shadow and point go: the point from y - ph down to y - ph + pointh (ph
// alone, or down to the smallest value of a column that shows many).
struct Bar {
    double x, w, y, pointh;
    bool below;  // a signed table's value of 0 or less: its shadow hangs below the middle
    double shadowtop, shadowheight;
    // The shadow's rows from top to bottom, whichever way its height points.
    double shadowlo() const { return std::min(shadowtop, shadowtop + shadowheight); }
    double shadowhi() const { return std::max(shadowtop, shadowtop + shadowheight); }
};

// An alpha that the host surely draws with: twice the most that it takes for no colour at all
// (255 / 65535), so that a fill of it on a surface counts as drawn.
constexpr double kSurelySeen = 1.0 / 128;

// The two end colours of a shadow's gradient: the point colour at the shadow's alpha, and its
// blend over the background.
struct ShadowStops {
    vn_rgba top, blend;
};
ShadowStops shadow_stops(grafel *x);

// The shadows of the bars given, a path and a fill for each pattern, the upper one first;
// `rects` adds to the path what one bar gives of its shadow.
template <class Bars, class Rects>
void fill_shadow_paths(Bars &bars, bool halves, vn_pattern *upper, vn_pattern *lower,
                       vn_graphics *g, Rects &&rects) {
    for (bool below : {false, true}) {
        if (below && !halves) continue;
        jgraphics_set_source(g, below ? lower : upper);
        bars([&](const Bar &b) {
            if (b.below == below) rects(b);
        });
        jgraphics_fill(g);
    }
}

// The rows of whole pixels that the shadows cover, per column of a layer of width by height
// pixels whose top left is the box's pixel ox, oy, in a view that is not zoomed and whose bars
// keep to whole columns of their own.
struct ShadowColumns {
    long width, height;
    double ox, oy;
    // Per column: the first row covered whole, how many, and which pattern (all bits set for
    // the lower one).
    std::vector<uint32_t> from, rows, lower_mask;
    long top, bottom;  // the rows covered in any column
    ShadowColumns(long w, long h, double left, double top)
        : width(w), height(h), ox(left), oy(top), from(static_cast<size_t>(w), 0), rows(from), lower_mask(from),
          top(h), bottom(0) {}
    void add(const Bar &b) {
        const double lo = std::ceil(std::clamp(b.shadowlo() - oy, 0.0, double(height)));
        const double hi = std::floor(std::clamp(b.shadowhi() - oy, 0.0, double(height)));
        if (!(lo < hi)) return;
        const long x0 = std::max(0L, static_cast<long>(b.x - ox));
        const long x1 = std::min(width, static_cast<long>(b.x + b.w - ox));
        for (long c = x0; c < x1; ++c) {
            from[c] = static_cast<uint32_t>(lo);
            rows[c] = static_cast<uint32_t>(hi - lo);
            lower_mask[c] = b.below ? ~0u : 0u;
        }
        top = std::min(top, static_cast<long>(lo));
        bottom = std::max(bottom, static_cast<long>(hi));
    }
};

// Paints the whole pixels of the columns through a layer, each a copy of its row's pixel of
// the pattern as the host draws it into a column. False, with nothing drawn, when a surface
// or its pixels cannot be had.
bool shadow_columns_paint(const ShadowColumns &cols, bool halves, vn_pattern *upper,
                          vn_pattern *lower, vn_graphics *g);

// The whole pixels of the bars' shadows, in a view that is not zoomed and whose bars keep to
// whole columns of their own. A fill of many columns costs one step per column and row
// covered, a thousand times the pixels of a band of columns the height of the box; so the
// covered pixels are written row by row into a layer and the layer is painted over them.
// Over the same pixels that is what the fills would give, to the bit. The rows a shadow
// covers in part are left to the caller. False, with nothing drawn, when a surface or its
// pixels cannot be had.
template <class Bars>
bool fill_shadow_pixels(Bars &bars, bool halves, vn_pattern *upper, vn_pattern *lower,
                        vn_graphics *g, double w, double h, double ox, double oy) {
    ShadowColumns cols(surface_side(w), surface_side(h), ox, oy);
    bars([&](const Bar &b) { cols.add(b); });
    return shadow_columns_paint(cols, halves, upper, lower, g);
}

}  // namespace viewpaint
