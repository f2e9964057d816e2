// paintreach.cpp: the fills and lines of the view's paint that would reach past the host's
// coordinates, cut where what they lose shows nothing.
#include "view/paintreach.h"

#include "support/symbols.h"

namespace viewpaint {

// Starts from all zeros, so the result is defined, and transparent, even when the attribute call
// writes nothing.
vn_rgba colour(grafel *x, vn_symbol *name) {
    vn_rgba c{};
    object_attr_getjrgba(self(x), name, &c);
    return c;
}

// Leaves c as the context's source colour; a caller that goes on drawing sets its own again.
void fill(vn_graphics *g, const vn_rgba *c, double x, double y, double w, double h) {
    jgraphics_set_source_jrgba(g, c);
    jgraphics_rectangle_fill_fast(g, x, y, w, h);
}

// Fills a polygon given in device coordinates, with the source colour the context has, after
// clipping it to the layer widened by kReach on each side. The polygon is taken by value because
// each cut replaces it.
void fill_cut(vn_graphics *g, std::vector<std::pair<double, double>> poly, double sw, double sh) {
    // One half-plane at a time: keep what lies on its side, and where an edge crosses it.
    auto cut = [&poly](auto inside, auto cross) {
        std::vector<std::pair<double, double>> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            // The modulo joins the last corner to the first, so the closing edge is cut too.
            const auto &a = poly[i], &b = poly[(i + 1) % poly.size()];
            if (inside(a)) out.push_back(a);
            // A crossing is worked out only when a and b lie on different sides, so the divisions
            // in at_x and at_y never have a zero divisor.
            if (inside(a) != inside(b)) out.push_back(cross(a, b));
        }
        poly = std::move(out);
    };
    auto at_x = [](double x) {
        return [x](const std::pair<double, double> &a, const std::pair<double, double> &b) {
            // Linear interpolation along the edge: from (0, 0) to (40, 20), cut at x = 10, a
            // quarter of the way gives y = 5.
            return std::pair{x, a.second + (b.second - a.second) * ((x - a.first) / (b.first - a.first))};
        };
    };
    auto at_y = [](double y) {
        return [y](const std::pair<double, double> &a, const std::pair<double, double> &b) {
            return std::pair{a.first + (b.first - a.first) * ((y - a.second) / (b.second - a.second)), y};
        };
    };
    const double left = -kReach, right = sw + kReach, top = -kReach, bottom = sh + kReach;
    cut([&](const auto &p) { return p.first >= left; }, at_x(left));
    cut([&](const auto &p) { return p.first <= right; }, at_x(right));
    cut([&](const auto &p) { return p.second >= top; }, at_y(top));
    cut([&](const auto &p) { return p.second <= bottom; }, at_y(bottom));
    // A polygon wholly beyond one side has no corners left.
    if (poly.size() < 3) return;
    jgraphics_save(g);
    // The corners are already in device coordinates; under the view's transform they would be
    // zoomed and scrolled twice. The restore brings the transform back for the caller.
    jgraphics_identity_matrix(g);
    jgraphics_move_to(g, poly[0].first, poly[0].second);
    for (size_t i = 1; i < poly.size(); ++i) jgraphics_line_to(g, poly[i].first, poly[i].second);
    jgraphics_fill(g);
    jgraphics_restore(g);
}

void line_seen(vn_graphics *g, double x0, double y0, double x1, double y1, double sw, double sh) {
    const double dx = x1 - x0, dy = y1 - y0, length = std::hypot(dx, dy);
    // Written as a negation so that a length that is not a number returns here too, before the
    // divisions by it.
    if (!(length > 0)) return;  // a stroke of no length draws nothing
    // Half a unit along the line's normal, so the band is as wide as the stroke of width 1: from
    // (0, 0) to (3, 4) the length is 5 and the offset (-0.4, 0.3).
    const double nx = -dy / length * 0.5, ny = dx / length * 0.5;
    std::vector<std::pair<double, double>> band{
        {x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}};
    Reach reach;
    for (auto &[px, py] : band) {
        // Takes the corner in user units, so it comes before the next line turns that corner into
        // device coordinates in place, as fill_cut needs them.
        reach.add(g, px, py);
        jgraphics_user_to_device(g, &px, &py);
    }
    if (reach.within(sw, sh)) {
        jgraphics_set_line_width(g, 1);
        jgraphics_move_to(g, x0, y0);
        jgraphics_line_to(g, x1, y1);
        jgraphics_stroke(g);
        return;
    }
    if (!(reach.l <= reach.r && reach.t <= reach.b)) return;  // a corner that is no number
    fill_cut(g, std::move(band), sw, sh);
}

// The layer's rows 0 to h, taken back through the context's transform into user units and widened
// by margin there: with y scaled by 2 and no scroll, h = 100 and margin = 2 give -2 to 52.
Rows seen_rows(vn_graphics *g, double h, double margin) {
    double ignored = 0, top = 0, bottom = h;
    jgraphics_device_to_user(g, &ignored, &top);
    jgraphics_device_to_user(g, &ignored, &bottom);
    return {std::min(top, bottom) - margin, std::max(top, bottom) + margin};
}

}  // namespace viewpaint
