// paint.cpp: the view's painting. Each paint draws everything from scratch: the background
// on the patcher view's context; the content (background, zero line, shadows and points, the
// marker under the pointer) on a surface through the zoom; the selection and the preview line
// on a second surface through the zoom; the hint unzoomed on top. Every surface, context,
// pattern, font and layout a paint makes is gone before it returns.
//
// Index of this file:
// [SECTION] colours, the visible window and the layers
// [SECTION] shadows and points
// [SECTION] the paint and its steps
#include "view/paint.h"

#include "view/geometry.h"
#include "view/paintbars.h"

#include "engine/scan.h"
#include "support/guards.h"
#include "support/symbols.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

// [SECTION] colours, the visible window and the layers

namespace {

using surface_guard = host_guard<vn_surface *, jgraphics_surface_destroy>;
using context_guard = host_guard<vn_graphics *, jgraphics_destroy>;
using pattern_guard = host_guard<vn_pattern *, jgraphics_pattern_destroy>;
using font_guard = host_guard<vn_font *, jfont_destroy>;
using layout_guard = host_guard<vn_textlayout *, jtextlayout_destroy>;

vn_rgba colour(grafel *x, vn_symbol *name) {
    vn_rgba c{};
    object_attr_getjrgba(self(x), name, &c);
    return c;
}


// The elements from the one before the first visible to the last visible, as whole indexes of
// the stored values. Offsets that only "offset" sets may put the window anywhere, even past
// either end of the table; what lies outside it is not drawn.
struct Window {
    int64_t start, last;
};
Window bars_window(const grafel *x, const grafel_frame &f) {
    int64_t first = grafel_firstvisible(x, f);
    int64_t last = std::min<int64_t>(grafel_lastvisible(x, f), int64_t{x->t.store->size} - 1);
    return {std::max<int64_t>(0, first - 1), last};
}

// A side of a drawing surface in whole pixels. A box far larger than any surface the host can
// make gets none (the host refuses it), without a conversion that overflows.
long surface_side(double v) { return v < 1e9 ? static_cast<long>(v) : 1000000000L; }

// One drawing surface of the box's size with its own context, the view transform applied
// after a save; the context goes first, then the surface. It is made like the surface it is
// painted into, so that a vector picture keeps what is drawn on it as shapes.
struct Layer {
    surface_guard surface;
    context_guard g;
    Layer(grafel *x, const grafel_frame &f, vn_graphics *dst)
        : surface(jgraphics_surface_create_similar(dst, surface_side(f.w), surface_side(f.h))),
          g(jgraphics_create(surface.get())) {
        jgraphics_save(g.get());
        grafel_applytransform_frame(x, f, g.get());
    }
    // Restores the context and paints the surface into dst through the box's rectangle.
    void paint_into(vn_graphics *dst, const grafel_frame &f) {
        jgraphics_restore(g.get());
        jgraphics_set_source_surface(dst, surface.get(), 0, 0);
        jgraphics_rectangle(dst, 0, 0, f.w, f.h);
        jgraphics_fill(dst);
    }
};

void fill(vn_graphics *g, const vn_rgba *c, double x, double y, double w, double h) {
    jgraphics_set_source_jrgba(g, c);
    jgraphics_rectangle_fill_fast(g, x, y, w, h);
}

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
void fill_cut(vn_graphics *g, std::vector<std::pair<double, double>> poly, double sw, double sh) {
    // One half-plane at a time: keep what lies on its side, and where an edge crosses it.
    auto cut = [&poly](auto inside, auto cross) {
        std::vector<std::pair<double, double>> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const auto &a = poly[i], &b = poly[(i + 1) % poly.size()];
            if (inside(a)) out.push_back(a);
            if (inside(a) != inside(b)) out.push_back(cross(a, b));
        }
        poly = std::move(out);
    };
    auto at_x = [](double x) {
        return [x](const std::pair<double, double> &a, const std::pair<double, double> &b) {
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
    if (poly.size() < 3) return;
    jgraphics_save(g);
    jgraphics_identity_matrix(g);
    jgraphics_move_to(g, poly[0].first, poly[0].second);
    for (size_t i = 1; i < poly.size(); ++i) jgraphics_line_to(g, poly[i].first, poly[i].second);
    jgraphics_fill(g);
    jgraphics_restore(g);
}

// Fills a rectangle in view units, as given while it lies within reach of the layer of sw by
// sh pixels, else cut.
void fill_rect(vn_graphics *g, double x, double y, double w, double h, double sw, double sh) {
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
void line_seen(vn_graphics *g, double x0, double y0, double x1, double y1, double sw, double sh) {
    const double dx = x1 - x0, dy = y1 - y0, length = std::hypot(dx, dy);
    if (!(length > 0)) return;  // a stroke of no length draws nothing
    const double nx = -dy / length * 0.5, ny = dx / length * 0.5;
    std::vector<std::pair<double, double>> band{
        {x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}};
    Reach reach;
    for (auto &[px, py] : band) {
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

// [SECTION] shadows and points

// The rows of the box in view units, widened by a margin: what lies further out shows nothing,
// and a value far outside the range of a small box lies millions of rows away, past the
// coordinates the host can draw, which would wrap round into the box.
struct Rows {
    double top, bottom;
};
Rows seen_rows(vn_graphics *g, double h, double margin) {
    double ignored = 0, top = 0, bottom = h;
    jgraphics_device_to_user(g, &ignored, &top);
    jgraphics_device_to_user(g, &ignored, &bottom);
    return {std::min(top, bottom) - margin, std::max(top, bottom) + margin};
}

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

// The shadows of the walk's elements, a path and a fill for each pattern, the upper one first;
// `rects` adds to the path what one element gives of its shadow.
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

// Pixels of the shadow layer (below): a band of rows of 256 KB at most.
constexpr long kLayerPixels = 65536;

// The whole pixels of the shadows, in a view that is not zoomed and whose elements keep to
// whole columns of their own. A fill of many columns costs one step per column and row
// covered, a thousand times the pixels of a band of columns the height of the box; so the
// covered pixels are written row by row into a layer, each a copy of its row's pixel of the
// pattern as the host draws it into a column, and the layer is painted over them. Over the
// same pixels that is what the fills would give, to the bit. The rows a shadow covers in
// part are left to the caller. False, with nothing drawn, when a surface or its pixels
// cannot be had.
template <class Bars>
bool fill_shadow_pixels(Bars &bars, bool halves, vn_pattern *upper, vn_pattern *lower,
                        vn_graphics *g, double w, double h) {
    const long width = surface_side(w), height = surface_side(h);
    // Per column of pixels: the first row covered whole, how many, and which pattern (all
    // bits set for the lower one).
    std::vector<uint32_t> from(static_cast<size_t>(width), 0), rows(from), lower_mask(from);
    long top = height, bottom = 0;
    bars([&](const Bar &b) {
        const double lo = std::ceil(std::clamp(b.shadowlo(), 0.0, double(height)));
        const double hi = std::floor(std::clamp(b.shadowhi(), 0.0, double(height)));
        if (!(lo < hi)) return;
        const long x0 = std::max(0L, static_cast<long>(b.x));
        const long x1 = std::min(width, static_cast<long>(b.x + b.w));
        for (long c = x0; c < x1; ++c) {
            from[c] = static_cast<uint32_t>(lo);
            rows[c] = static_cast<uint32_t>(hi - lo);
            lower_mask[c] = b.below ? ~0u : 0u;
        }
        top = std::min(top, static_cast<long>(lo));
        bottom = std::max(bottom, static_cast<long>(hi));
    });
    if (top >= bottom) return true;

    // The patterns drawn into a column each, as they would be drawn at any column of the box;
    // the layer a band of rows high, painted over band by band, so that it stays small and
    // in cache.
    const long band = std::min(bottom - top, std::max(1L, kLayerPixels / std::max(1L, width)));
    surface_guard column(jgraphics_image_surface_create(VN_IMAGE_FORMAT_ARGB32, 2, height));
    context_guard cg(jgraphics_create(column.get()));
    surface_guard layer(jgraphics_surface_create_similar(g, width, band));
    if (!column || !cg || !layer) return false;
    // A target that keeps shapes (a vector picture) has no pixels to write: the paths draw it.
    long stride = 0;
    if (!jgraphics_image_surface_lockpixels(layer.get(), &stride)) return false;
    jgraphics_image_surface_unlockpixels(layer.get());
    jgraphics_set_source(cg.get(), upper);
    jgraphics_rectangle_fill_fast(cg.get(), 0, double(top), 1, double(bottom - top));
    if (halves) {
        jgraphics_set_source(cg.get(), lower);
        jgraphics_rectangle_fill_fast(cg.get(), 1, double(top), 1, double(bottom - top));
    }
    long cstride = 0;
    const unsigned char *cpix = jgraphics_image_surface_lockpixels(column.get(), &cstride);
    if (!cpix) return false;
    for (long y0 = top; y0 < bottom; y0 += band) {
        const long y1 = std::min(bottom, y0 + band);
        long lstride = 0;
        unsigned char *lpix = jgraphics_image_surface_lockpixels(layer.get(), &lstride);
        if (!lpix) break;  // not for a surface that has pixels
        for (long y = y0; y < y1; ++y) {
            uint32_t pattern[2];
            std::memcpy(pattern, cpix + y * cstride, sizeof pattern);
            uint32_t *out = reinterpret_cast<uint32_t *>(lpix + (y - y0) * lstride);
            const uint32_t row = static_cast<uint32_t>(y);
            for (long c = 0; c < width; ++c) {
                const uint32_t colour = (pattern[1] & lower_mask[c]) | (pattern[0] & ~lower_mask[c]);
                out[c] = row - from[c] < rows[c] ? colour : 0u;
            }
        }
        jgraphics_image_surface_unlockpixels(layer.get());
        jgraphics_set_source_surface(g, layer.get(), 0, double(y0));
        jgraphics_rectangle_fill_fast(g, 0, double(y0), double(width), double(y1 - y0));
    }
    jgraphics_image_surface_unlockpixels(column.get());
    return true;
}

// An alpha that the host surely draws with: twice the most that it takes for no colour at all
// (255 / 65535), so that a fill of it on a surface counts as drawn.
constexpr double kSurelySeen = 1.0 / 128;

// The two end colours of a shadow's gradient: the point colour at the shadow's alpha, and its
// blend over the background.
struct ShadowStops {
    vn_rgba top, blend;
};
ShadowStops shadow_stops(grafel *x) {
    vn_rgba b = colour(x, g_words.bgcolor);
    ShadowStops s{colour(x, g_words.pointcolor), {}};
    s.top.alpha *= x->shadowalpha;
    b.alpha = 1 - x->shadowblend;
    jgraphics_jrgba_overlay(&s.top, &b, &s.blend);
    return s;
}

// Shadows and points of the elements that a walk gives, in its order: one fill each for the
// point, one more for the shadow. But in a view that is not zoomed, every element stands on
// whole pixel columns of its own, so no pixel is touched by two elements and the order among
// elements cannot change a pixel: there the shadows are drawn before the points, so that each
// point still lies over its own shadow, their whole pixels through a layer (above) and the
// rest, the rows they cover in part, in one path and one fill per pattern. A shared fill of
// gradient rectangles rounds each pixel as their fills one by one do, when each rectangle is
// given with a positive height and no transform moves them; a plain colour of partial alpha
// does not always, so the points keep a fill each. That way is taken only when the walk's
// elements are seen not to overlap.
template <class Walk>
void drawbars_with(Walk walk, bool batch, grafel *x, vn_graphics *g, const vn_rgba *pointcolor,
                   const grafel_paintframe &p) {
    const grafel_frame &f = p.f;
    const double w = f.w, h = f.h, ph = p.ph;
    const double gap = p.barw > 3.0 ? 1.0 : 0.0;
    const Window win = bars_window(x, f);
    // One pattern from the top to the bottom edge; a signed table's shadows meet at the middle
    // line, so it has one for each half.
    const bool shadows = x->shadowalpha != 0.0;
    const bool halves = shadows && f.issigned;
    pattern_guard upper(shadows ? grafel_shadowpattern(x, 0, halves ? h / 2 : h, 1) : nullptr);
    pattern_guard lower(halves ? grafel_shadowpattern(x, h / 2, h / 2, 0) : nullptr);
    // A point beyond the rows seen is drawn at their margin instead, where it and the end of
    // its shadow still show nothing.
    const Rows seen = seen_rows(g, h, ph + 2);
    const int32_t *values = x->t.store->values;
    // With the envelope on, the elements that share a left edge show as one bar from the
    // smallest of their values to the largest, found by one scan of the run; where no two
    // share one, that is the bar of each alone.
    const bool spread = x->envelope && gap == 0.0 && static_cast<double>(f.n) > w;
    auto bars = [&](auto &&each) {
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
                scans().minmax(values + i, end - i, &lo, &hi);
                bar(hi, lo, ex, ew);
            });
            return;
        }
        walk(win.start, win.last, f.n, w, gap, [&](int64_t i, double ex, double ew) {
            bar(values[i], values[i], ex, ew);
        });
    };

    auto one = [&](const Bar &b) {
        if (shadows) {
            jgraphics_set_source(g, b.below ? lower.get() : upper.get());
            fill_rect(g, b.x, b.shadowtop, b.w, b.shadowheight, w, h);
            jgraphics_set_source_jrgba(g, pointcolor);
        }
        fill_rect(g, b.x, b.y - ph, b.w, b.pointh, w, h);
    };
    // Zoomed, the elements keep to whole pixel columns of their own, and the gradients are
    // sampled as without the zoom, where the zoom on each axis is a whole number and the
    // scroll moves them by whole pixels; there the shared fills give each pixel what the fills
    // one by one give. The layer of whole pixels, written in the surface's own pixels, is
    // for a view that is not zoomed.
    const bool unzoomed = x->zoomx == 1.0 && x->zoomy == 1.0;
    const double shiftx = unzoomed ? 0.0 : f.w * x->offsetx, shifty = unzoomed ? 0.0 : f.h * x->offsety;
    auto whole = [](double zoom, double shift) {
        return zoom == std::floor(zoom) && zoom < 1e6 && zoom * shift == std::floor(zoom * shift);
    };
    const bool columns = unzoomed || (whole(x->zoomx, shiftx) && whole(x->zoomy, shifty));
    // Whether all of a bar, its point and its shadow, lies within reach of the layer as given.
    auto near = [&](const Bar &b) {
        Reach reach;
        reach.add(g, b.x, std::min(b.shadowlo(), b.y - ph));
        reach.add(g, b.x + b.w, std::max(b.shadowhi(), b.y - ph + b.pointh));
        return reach.within(w, h);
    };
    if (batch && shadows && columns) {
        double end = -INFINITY;
        bars([&](const Bar &b) {
            batch = batch && b.x >= end && b.w > 0 && (unzoomed || near(b));
            end = b.x + b.w;
        });
    } else {
        batch = false;
    }
    // The envelope's bars reach over many rows each, and a fill costs a step per row it
    // covers: they are given as one path and filled once, where all of them lie within reach.
    auto points = [&](auto &&walk_points) {
        bool shared = spread;
        if (shared && !unzoomed) walk_points([&](const Bar &b) { shared = shared && near(b); });
        if (!shared) {
            walk_points([&](const Bar &b) { fill_rect(g, b.x, b.y - ph, b.w, b.pointh, w, h); });
            return;
        }
        walk_points([&](const Bar &b) { jgraphics_rectangle(g, b.x, b.y - ph, b.w, b.pointh); });
        jgraphics_fill(g);
    };
    if (!batch && spread) {
        if (shadows) {
            bars([&](const Bar &b) {
                jgraphics_set_source(g, b.below ? lower.get() : upper.get());
                fill_rect(g, b.x, b.shadowtop, b.w, b.shadowheight, w, h);
            });
            jgraphics_set_source_jrgba(g, pointcolor);
        }
        points(bars);
        return;
    }
    if (!batch) {
        bars(one);
        return;
    }
    // The first fill that reaches a surface still clear is composited another way than those
    // after it, and rounds the pixels it covers in part differently. So the elements are drawn
    // one by one, in their order, until one of them surely reached the surface; the others
    // follow the shared way, on a surface that is no longer clear in either picture.
    const long width = surface_side(w), height = surface_side(h);
    // Whether a fill reaches the surface's pixels, through the zoom.
    auto reaches = [&](double alpha, double bx, double bw, double top, double bottom) {
        const double zx = x->zoomx, zy = x->zoomy;
        const double across = std::min(zx * (bx + bw + shiftx), double(width)) - std::max(zx * (bx + shiftx), 0.0);
        const double down = std::min(zy * (bottom + shifty), double(height)) - std::max(zy * (top + shifty), 0.0);
        return alpha >= kSurelySeen && across > 0 && down > 0;
    };
    double shadowseen = 0;
    if (shadows) {
        const ShadowStops stops = shadow_stops(x);
        shadowseen = std::max(stops.top.alpha, stops.blend.alpha);
    }
    int64_t alone = 0;
    bool reached = false;
    bars([&](const Bar &b) {
        if (reached) return;
        one(b);
        ++alone;
        reached = reaches(pointcolor->alpha, b.x, b.w, b.y - ph, b.y - ph + b.pointh) ||
                  reaches(shadowseen, b.x, b.w, b.shadowlo(), b.shadowhi());
    });
    auto rest = [&](auto &&each) {
        int64_t k = 0;
        bars([&](const Bar &b) {
            if (k++ >= alone) each(b);
        });
    };
    if (unzoomed && fill_shadow_pixels(rest, halves, upper.get(), lower.get(), g, w, h)) {
        // What is left: the row each end of a shadow covers in part, or the one row of a
        // shadow that begins and ends inside it. Rows outside the box show nothing.
        fill_shadow_paths(rest, halves, upper.get(), lower.get(), g, [&](const Bar &b) {
            const double lo = b.shadowlo(), hi = b.shadowhi();
            auto part = [&](double a, double z) {
                if (a < z && z > 0 && a < double(height)) jgraphics_rectangle(g, b.x, a, b.w, z - a);
            };
            if (std::ceil(lo) > std::floor(hi)) {
                part(lo, hi);
            } else {
                part(lo, std::ceil(lo));
                part(std::floor(hi), hi);
            }
        });
    } else {
        fill_shadow_paths(rest, halves, upper.get(), lower.get(), g, [&](const Bar &b) {
            jgraphics_rectangle(g, b.x, b.shadowlo(), b.w, b.shadowhi() - b.shadowlo());
        });
    }
    jgraphics_set_source_jrgba(g, pointcolor);
    points(rest);
}

}  // namespace

// [SECTION] the paint and its steps

grafel_paintframe grafel_paintframe_make(const grafel_frame &f) {
    grafel_paintframe p{f, (f.w + 1) / f.n, f.h / f.r};
    if (f.issigned) p.ph *= 0.5;
    return p;
}

grafel_paintframe grafel_paintframe::limited() const {
    return {f, std::max(barw, 1.0), std::max(ph, 1.0)};
}

void grafel_paint(grafel *x, vn_object *patcherview) {
    const vn_rgba line = colour(x, g_words.linecolor);
    const vn_rgba bg = colour(x, g_words.bgcolor);
    const vn_rgba point = colour(x, g_words.pointcolor);
    vn_graphics *g = patcherview_get_jgraphics(patcherview);
    if (!g) return;
    const grafel_frame f = grafel_frame_of(x, patcherview);
    const grafel_paintframe raw = grafel_paintframe_make(f);
    const grafel_paintframe p = raw.limited();
    if (bg.alpha != 0.0) fill(g, &bg, 0, 0, f.w, f.h);

    {
        Layer content(x, f, g);
        vn_graphics *g1 = content.g.get();
        if (bg.alpha != 0.0) {
            jgraphics_set_source_jrgba(g1, &bg);
            fill_rect(g1, 0, 0, f.w, f.h, f.w, f.h);
        }
        jgraphics_set_source_jrgba(g1, &line);
        grafel_drawzeroline(x, g1, raw);
        jgraphics_set_source_jrgba(g1, &point);
        grafel_drawbars(x, g1, &point, p);
        jgraphics_set_source_jrgba(g1, &line);
        grafel_drawhover(x, g1, p);
        content.paint_into(g, f);
    }

    Layer overlay(x, f, g);
    vn_graphics *g2 = overlay.g.get();
    grafel_drawselection(x, g2, p);
    jgraphics_set_source_jrgba(g2, &line);
    grafel_drawpreview(x, g2, p);
    overlay.paint_into(g, f);

    // A number being typed takes the hint's corner.
    if (x->entryopen)
        grafel_drawentry(x, g, p, &bg);
    else
        grafel_drawhint(x, g, p, &bg);
}

void grafel_drawzeroline(grafel *x, vn_graphics *g, const grafel_paintframe &p) {
    const grafel_frame &f = p.f;
    if (!f.issigned) return;
    int32_t lo = 0, hi = 0;
    grafel_valuewindow(x, f, &lo, &hi);
    if (lo > 0 || hi < -1) return;
    const double y = f.h * 0.5 - p.ph * 0.5;
    line_seen(g, 0, y, f.w + 4, y, f.w, f.h);
}

void grafel_drawbars(grafel *x, vn_graphics *g, const vn_rgba *pointcolor,
                     const grafel_paintframe &p) {
    drawbars_with([](auto &&...a) { paintbars_visible(a...); }, true, x, g, pointcolor, p);
}

void grafel_drawbars_literal(grafel *x, vn_graphics *g, const vn_rgba *pointcolor,
                             const grafel_paintframe &p) {
    drawbars_with([](auto &&...a) { paintbars_literal(a...); }, false, x, g, pointcolor, p);
}

vn_pattern *grafel_shadowpattern(grafel *x, double y, double height, int orientation) {
    const ShadowStops stops = shadow_stops(x);
    const vn_rgba &p = stops.top, &m = stops.blend;
    vn_pattern *pat = jgraphics_pattern_create_linear(0, y, 0, y + height);
    auto stop = [pat](double offset, const vn_rgba &c) {
        jgraphics_pattern_add_color_stop_rgba(pat, offset, c.red, c.green, c.blue, c.alpha);
    };
    if (orientation) {
        stop(0, p);
        stop(1, m);
        jgraphics_pattern_add_color_for_proportion(pat, 1 - x->shadowproportion);
    } else {
        stop(0, m);
        stop(1, p);
        jgraphics_pattern_add_color_for_proportion(pat, x->shadowproportion);
    }
    return pat;
}

void grafel_drawhover(grafel *x, vn_graphics *g, const grafel_paintframe &p) {
    if (x->tool != GRAFEL_TOOL_PENCIL && x->tool != GRAFEL_TOOL_LINE) return;
    if (!x->hover || x->buttondown) return;
    const grafel_frame &f = p.f;
    const double w = f.w, h = f.h, ph = p.ph;
    const int64_t i = grafel_x_to_index(f, x->lastx);
    const double y = grafel_value_to_y(f, grafel_y_to_value(f, x->lasty));
    const double gap = p.barw > 3.0 ? 1.0 : 0.0;
    const double ex = paintbars_x(i, f.n, w);
    const bool last = i >= grafel_lastvisible(x, f);
    fill_rect(g, ex, y - ph, paintbars_w(i, f.n, w, ex, gap, last), ph, w, h);
}

void grafel_drawselection(grafel *x, vn_graphics *g, const grafel_paintframe &p) {
    if (x->selstart == -1) return;
    const double n = p.f.n, w = p.f.w, h = p.f.h;
    vn_rgba c = colour(x, g_words.selectioncolor);
    c.alpha *= 0.5;
    jgraphics_set_source_jrgba(g, &c);
    fill_rect(g, x->selstart / n * w, 0, (double(x->selend) - x->selstart) / n * w, h, w, h);
}

void grafel_drawpreview(grafel *x, vn_graphics *g, const grafel_paintframe &p) {
    if (!x->hover) return;
    if (x->tool != GRAFEL_TOOL_LINE && !(x->tool == GRAFEL_TOOL_PENCIL && x->linepreview)) return;
    const grafel_frame &f = p.f;
    const double w = f.w, h = f.h;
    const int32_t a = x->lastindex;
    const int32_t at = std::clamp(a, 0, x->t.store->size - 1);
    const double v = x->t.store->values[at];
    double x0 = a / double(f.n) * w + p.barw * 0.5, y0 = grafel_value_to_y(f, v) - p.ph * 0.5;
    const double x1 = x->lastx, y1 = x->lasty;
    // An anchor beyond the rows seen starts the line where it crosses their margin, in the
    // same direction; a line wholly beyond them on one side shows nothing.
    const Rows seen = seen_rows(g, h, 2);
    const double edge = std::clamp(y0, seen.top, seen.bottom);
    if (edge != y0) {
        if (std::clamp(y1, seen.top, seen.bottom) == edge && y1 != edge) return;
        x0 = x1 + (x0 - x1) * ((edge - y1) / (y0 - y1));
        y0 = edge;
    }
    line_seen(g, x0, y0, x1, y1, w, h);
}

void grafel_drawhint(grafel *x, vn_graphics *g, const grafel_paintframe &p, const vn_rgba *bg) {
    const double h = p.f.h;
    const double fs = std::clamp(std::trunc(h / 17), 9.0, 14.0);
    if (!x->hintvisible || !(h > 2.5 * fs)) return;
    const vn_rgba text = colour(x, g_words.textcolor);
    font_guard font(jfont_create(systemfontname(), VN_FONT_SLANT_NORMAL, VN_FONT_WEIGHT_NORMAL, fs));
    layout_guard layout(jtextlayout_withbgcolor(g, bg));
    jtextlayout_settextcolor(layout.get(), &text);
    double tw = 0, th = 0;
    jfont_text_measure(font.get(), x->hinttext, &tw, &th);
    jtextlayout_set(layout.get(), x->hinttext, font.get(), 4, 4, tw, th, VN_TEXT_JUSTIFY_LEFT,
                    VN_TEXTLAYOUT_NOWRAP);
    jtextlayout_draw(layout.get(), g);
}

void grafel_drawentry(grafel *x, vn_graphics *g, const grafel_paintframe &p, const vn_rgba *bg) {
    const double w = p.f.w, h = p.f.h;
    x->entryrect = vn_rect{0, 0, 0, 0};
    if (!x->entryopen) return;
    const double fs = std::clamp(std::trunc(h / 17), 9.0, 14.0);
    const vn_rgba text = colour(x, g_words.textcolor);
    font_guard font(jfont_create(systemfontname(), VN_FONT_SLANT_NORMAL, VN_FONT_WEIGHT_NORMAL, fs));
    // The characters typed and a caret after them.
    char shown[GRAFEL_ENTRY_CHARS + 2];
    std::snprintf(shown, sizeof shown, "%s_", x->entry);
    double tw = 0, th = 0;
    jfont_text_measure(font.get(), shown, &tw, &th);
    const double pad = 3;
    // Whole pixels, so that the frame's lines are sharp.
    const vn_rect r{4, 4, std::max(4.0, std::min(std::ceil(std::max(tw, 3 * fs)) + 2 * pad, std::floor(w - 8))),
                    std::ceil(th) + 2 * pad};
    fill(g, bg, r.x, r.y, r.width, r.height);
    jgraphics_set_source_jrgba(g, &text);
    jgraphics_set_line_width(g, 1);
    jgraphics_rectangle(g, r.x + 0.5, r.y + 0.5, r.width - 1, r.height - 1);
    jgraphics_stroke(g);
    layout_guard layout(jtextlayout_create());
    jtextlayout_settextcolor(layout.get(), &text);
    jtextlayout_set(layout.get(), shown, font.get(), r.x + pad, r.y + pad, r.width - 2 * pad, th,
                    VN_TEXT_JUSTIFY_LEFT, VN_TEXTLAYOUT_NOWRAP);
    jtextlayout_draw(layout.get(), g);
    x->entryrect = r;
}
