// paintreach.h: what every step of the view's paint draws with: its colours, guards for what
// a paint makes, the rows that show, and fills and lines cut where they would reach past the
// coordinates the host can draw.
#pragma once

#include "view/grafel.h"

#include "support/guards.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace viewpaint {

using surface_guard = host_guard<vn_surface *, jgraphics_surface_destroy>;
using context_guard = host_guard<vn_graphics *, jgraphics_destroy>;
using pattern_guard = host_guard<vn_pattern *, jgraphics_pattern_destroy>;

// The view's colour attribute of that name.
vn_rgba colour(grafel *x, vn_symbol *name);

// A side of a drawing surface in whole pixels. A box far larger than any surface the host can
// make gets none (the host refuses it), without a conversion that overflows.
inline long surface_side(double v) { return v < 1e9 ? static_cast<long>(v) : 1000000000L; }

// A plain fill of c, in the context's own units.
void fill(vn_graphics *g, const vn_rgba *c, double x, double y, double w, double h);

// How far beyond a layer a fill or a line may reach as given, in the layer's pixels. The
// host's coordinates hold some eight million pixels either way; a view zoomed in some eighty
// steps puts the edges of its elements, its selection and its background billions of pixels
// out, where they would wrap round into the box. What reaches further is cut there, where
// what it loses shows nothing.
constexpr double kReach = 65536;

// The corners' bounding box in the layer's pixels, through the context's transform.
struct Reach {
    double l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
    void add(vn_graphics *g, double x, double y) {
        jgraphics_user_to_device(g, &x, &y);
        l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
    }
    // Within kReach of a layer of sw by sh pixels (false for a corner that is no number).
    bool within(double sw, double sh) const {
        return l >= -kReach && r <= sw + kReach && t >= -kReach && b <= sh + kReach;
    }
};

// Fills a polygon given in the layer's pixels, cut at kReach beyond the layer; the source
// stays where it was set.
void fill_cut(vn_graphics *g, std::vector<std::pair<double, double>> poly, double sw, double sh);

// Fills a rectangle in view units, as given while it lies within reach of the layer of sw by
// sh pixels, else cut.
inline void fill_rect(vn_graphics *g, double x, double y, double w, double h, double sw, double sh) {
    Reach reach;
    reach.add(g, x, y);
    reach.add(g, x + w, y + h);
    if (reach.within(sw, sh)) {
        jgraphics_rectangle_fill_fast(g, x, y, w, h);
        return;
    }
    if (!(reach.l < reach.r && reach.t < reach.b)) return;  // no area, or no number
    fill_cut(g, {{reach.l, reach.t}, {reach.r, reach.t}, {reach.r, reach.b}, {reach.l, reach.b}}, sw, sh);
}

// A line one view unit wide, stroked as given while it lies within reach, else as the band
// it covers (its ends square, as the stroke's are), cut.
void line_seen(vn_graphics *g, double x0, double y0, double x1, double y1, double sw, double sh);

// The rows of the layer in view units, widened by a margin: what lies further out shows
// nothing, and a value far outside the range of a small box lies millions of rows away, past
// the coordinates the host can draw, which would wrap round into the box.
struct Rows {
    double top, bottom;
};
Rows seen_rows(vn_graphics *g, double h, double margin);

}  // namespace viewpaint
