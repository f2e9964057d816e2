// shadows.cpp: the shadows' gradients and the layer that paints their whole pixels.
#include "view/shadows.h"

#include "view/paint.h"

#include "support/symbols.h"

#include <cstring>

namespace viewpaint {

ShadowStops shadow_stops(grafel *x) {
    vn_rgba b = colour(x, g_words.bgcolor);
    ShadowStops s{colour(x, g_words.pointcolor), {}};
    s.top.alpha *= x->shadowalpha;
    b.alpha = 1 - x->shadowblend;
    jgraphics_jrgba_overlay(&s.top, &b, &s.blend);
    return s;
}

// Pixels of the shadow layer: a band of rows of 256 KB at most.
constexpr long kLayerPixels = 65536;

bool shadow_columns_paint(const ShadowColumns &cols, bool halves, vn_pattern *upper,
                          vn_pattern *lower, vn_graphics *g) {
    const long width = cols.width, height = cols.height, top = cols.top, bottom = cols.bottom;
    const std::vector<uint32_t> &from = cols.from, &rows = cols.rows, &lower_mask = cols.lower_mask;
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
    // The column's rows are the layer's: the patterns, given in the box's rows, move with it.
    if (cols.oy != 0) jgraphics_translate(cg.get(), 0, -cols.oy);
    const double first = double(top) + cols.oy;
    jgraphics_set_source(cg.get(), upper);
    jgraphics_rectangle_fill_fast(cg.get(), 0, first, 1, double(bottom - top));
    if (halves) {
        jgraphics_set_source(cg.get(), lower);
        jgraphics_rectangle_fill_fast(cg.get(), 1, first, 1, double(bottom - top));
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
        jgraphics_set_source_surface(g, layer.get(), cols.ox, cols.oy + double(y0));
        jgraphics_rectangle_fill_fast(g, cols.ox, cols.oy + double(y0), double(width), double(y1 - y0));
    }
    jgraphics_image_surface_unlockpixels(column.get());
    return true;
}

}  // namespace viewpaint

using namespace viewpaint;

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
