// Arbitrary views painted: box sizes (fractional, tiny, zero), table sizes, ranges, signed
// flags, values to the ends of int32, shadows, zooms, offsets anywhere (as "offset" sets
// them), pointer fields that were never set, selections and hints. Beside what the sanitizers
// catch, the bars that a paint draws from the elements that show must be the bars of one fill
// per element, pixel for pixel, a view of which only part shows in its window must show that
// part of its whole picture, and a paint must leave no graphics object behind.
#include "fuzz/fuzz_common.h"

#include "engine/summary.h"
#include "support/symbols.h"
#include "view/grafel.h"
#include "view/geometry.h"
#include "tests/literal/drawbars_literal.h"
#include "view/paint.h"
#include "vorn/graphics/graphics.h"
#include "vorn/patcher/patcher.h"
#include "vorn/patcher/views.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

vorn::Box *typed(vorn::Patcher *p, const std::string &text) {
    std::vector<std::vector<vn_atom>> msgs;
    std::string error;
    if (!vorn::text_to_messages(text, msgs, &error) || msgs.empty()) return nullptr;
    return vorn::box_new_text(p, "p", msgs[0], &error);
}

double odd_double(fuzz_reader &r, double usual) {
    switch (r.byte() % 10) {
    case 0: return std::numeric_limits<double>::quiet_NaN();
    case 1: return -1e12;
    case 2: return 1e12;
    case 3: return -usual;
    default: return usual * (double(r.byte()) / 255.0);
    }
}

int32_t value(fuzz_reader &r, int32_t range) {
    switch (r.byte() % 8) {
    case 0: return std::numeric_limits<int32_t>::min();
    case 1: return std::numeric_limits<int32_t>::max();
    default: return static_cast<int32_t>(int64_t(int16_t(r.bytes(2))) * range / 16384);
    }
}

// The bars step alone on a transparent surface through the view transform.
std::vector<unsigned char> bars(grafel *x, vn_object *pv, bool literal) {
    vn_rect rect{};
    jbox_get_rect_for_view(&x->j_box.b_ob, pv, &rect);
    long w = static_cast<long>(rect.width), h = static_cast<long>(rect.height);
    vn_surface *s = jgraphics_image_surface_create(VN_IMAGE_FORMAT_ARGB32, w, h);
    vn_graphics *g = jgraphics_create(s);
    grafel_applytransform(x, pv, g);
    const tabledata *d = x->t.store;
    double barw = std::max((rect.width + 1) / d->size, 1.0);
    double ph = std::max(rect.height / std::max(d->range, 1) * (d->issigned ? 0.5 : 1.0), 1.0);
    vn_rgba point{};
    object_attr_getjrgba(&x->j_box.b_ob, gensym("pointcolor"), &point);
    jgraphics_set_source_jrgba(g, &point);
    const grafel_paintframe p{grafel_frame_make(rect.width, rect.height, d), barw, ph};
    (literal ? grafel_drawbars_literal : grafel_drawbars)(x, g, &point, p);
    std::vector<unsigned char> pixels;
    if (cairo_surface_t *cs = vorn::surface_cairo(s)) {
        cairo_surface_flush(cs);
        const unsigned char *p = cairo_image_surface_get_data(cs);
        if (p) pixels.assign(p, p + size_t(cairo_image_surface_get_stride(cs)) * size_t(h));
    }
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
    return pixels;
}

// The box painted by the host onto a transparent picture of width by height, the box's pixel
// (left, top) at its top left; its pixels row by row.
std::vector<uint32_t> painted(vn_object *box, vn_object *pv, int width, int height, int left, int top,
                              double w, double h) {
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t *cr = cairo_create(s);
    vorn::box_paint(box, pv, cr, vn_rect{-double(left), -double(top), w, h});
    cairo_destroy(cr);
    cairo_surface_flush(s);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    const unsigned char *data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; data && y < height; ++y)
        std::memcpy(pixels.data() + size_t(y) * size_t(width), data + size_t(y) * size_t(stride), size_t(width) * 4);
    cairo_surface_destroy(s);
    return pixels;
}

// The largest difference of one channel between two pixels.
int channel_gap(uint32_t a, uint32_t b) {
    int gap = 0;
    for (int shift = 0; shift < 32; shift += 8)
        gap = std::max(gap, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
    return gap;
}

// The patcher the views are typed into, made once: the host's patchers, then the module.
vorn::Patcher *paint_patcher() {
    static vorn::Patcher *patcher = [] {
        vorn::patcher_setup();
        fuzz_setup();
        // Every table summarised, so that small ones reach the summaries' every edge.
        tabledata_summary_setsize(1);
        return vorn::patcher_new();
    }();
    return patcher;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    vorn::Patcher *patcher = paint_patcher();
    fuzz_reader r{data, size};
    const double w = double(r.byte() % 200) + double(r.byte() % 4) / 4;
    const double h = double(r.byte() % 160) + double(r.byte() % 4) / 4;
    int32_t n = 1 + int32_t(r.bytes(2));
    int32_t range = 1 + int32_t(r.bytes(2) % 3000);
    const bool issigned = r.byte() & 1;
    vorn::Box *box = typed(patcher, "grafel @patching_rect 0 0 " + std::to_string(w) + " " +
                                        std::to_string(h) + " @size " + std::to_string(n) +
                                        " @range " + std::to_string(range) + " @signed " +
                                        (issigned ? "1" : "0"));
    if (!box) std::abort();
    auto *x = reinterpret_cast<grafel *>(box->inner);
    vn_object *pv = vorn::patcher_firstview(patcher);
    tabledata *d = x->t.store;
    for (int32_t i = 0; i < d->size; ++i) d->values[i] = r.empty() ? i % 7 : value(r, d->range);
    for (const char *name : {"pointcolor", "bgcolor"}) {
        const vn_rgba c{r.byte() / 255.0, r.byte() / 255.0, r.byte() / 255.0, r.byte() / 255.0};
        if (r.byte() & 1) object_attr_setjrgba(box->inner, gensym(name), &c);
    }
    x->shadowalpha = (r.byte() & 1) ? double(r.byte()) / 255.0 : 0.0;
    x->shadowblend = double(r.byte()) / 255.0;
    x->shadowproportion = double(r.byte()) / 255.0;
    // Zoom 1 often: there the elements keep to whole columns and fills may share a path.
    x->zoomx = (r.byte() & 1) ? 1.0 : std::pow(1.2, double(r.byte() % 40));
    x->zoomy = (r.byte() & 1) ? 1.0 : std::pow(1.2, double(r.byte() % 40));
    x->offsetx = (r.byte() & 3) ? (1 / x->zoomx - 1) * double(r.byte()) / 255.0 : odd_double(r, 3);
    x->offsety = (r.byte() & 3) ? (1 / x->zoomy - 1) * double(r.byte()) / 255.0 : odd_double(r, 3);
    if (std::isnan(x->offsetx) || std::isnan(x->offsety)) x->offsetx = x->offsety = 0;  // "offset" refuses them
    x->tool = r.byte() % 4;
    x->hover = r.byte() & 1;
    x->buttondown = r.byte() & 1;
    x->linepreview = r.byte() & 1;
    x->lastx = odd_double(r, 300);
    x->lasty = odd_double(r, 300);
    x->lastindex = static_cast<int32_t>(int16_t(r.bytes(2)));
    if (r.byte() & 1) {
        x->selstart = int32_t(r.bytes(2)) % (d->size + 1);
        x->selend = std::min(d->size, x->selstart + int32_t(r.bytes(2)));
    }
    if (r.byte() & 1) {
        std::strcpy(x->hinttext, "12 345");
        x->hintvisible = 1;
    }
    // Read last, so that the inputs from before they were read paint as they did.
    x->drawstyle = r.byte() % 4;
    x->axes = r.byte() & 1;
    x->grid = r.byte() & 1;

    const long objects = vorn::graphics_live_objects();
    if (w >= 1 && h >= 1) {
        // Where only part of the view shows, in a window whose top left is the box's pixel
        // (left, top), what shows is that part of the whole picture: exactly without a zoom,
        // within the rounding of a gradient sampled through another matrix with one.
        const int ww = 1 + r.byte() % int(w), wh = 1 + r.byte() % int(h);
        const int left = r.byte() % int(w), top = r.byte() % int(h);
        // The host clips the paint to the box; where the clip's fractional edge lies inside a
        // picture, the host composites every fill that reaches it through the clip's coverage,
        // and rounds the pixels a fill covers in part another way than where the clip falls on
        // whole pixels. So the whole picture holds the box's last fractional column or row
        // where the window does.
        const int wholew = left + ww > int(w) ? int(std::ceil(w)) : int(w);
        const int wholeh = top + wh > int(h) ? int(std::ceil(h)) : int(h);
        const std::vector<uint32_t> whole = painted(box->inner, pv, wholew, wholeh, 0, 0, w, h);
        const std::vector<uint32_t> part = painted(box->inner, pv, ww, wh, left, top, w, h);
        const int tolerance = x->zoomx == 1.0 && x->zoomy == 1.0 ? 0 : 2;
        // The preview line and the Lines style's line are the slanted edges: the host's
        // rasterizer samples an edge in rows of 1/15 pixel and starts them where the edge
        // enters the surface, so where a window cuts such a line its pixels may differ by one
        // row of samples (255 / 15) from the whole picture, as the host's own redraw of that
        // window would. Their pixels are those that the pictures without them differ in: the
        // preview gone (the marker under the pointer kept), and the style's line, the one
        // shape in the point colour (the styles draw no shadows), made clear. The style draws
        // a line only where each element has a column of its own (no more elements than the
        // box is wide); columns of many elements are upright fills.
        std::vector<uint32_t> whole_bare, part_bare;
        const bool preview = x->hover && (x->tool == GRAFEL_TOOL_LINE || (x->tool == GRAFEL_TOOL_PENCIL && x->linepreview));
        const bool lines = x->drawstyle == GRAFEL_STYLE_LINES && !(double(d->size) > w);
        if (preview || lines) {
            const auto tool = x->tool;
            const auto linepreview = x->linepreview;
            vn_rgba point{};
            object_attr_getjrgba(box->inner, gensym("pointcolor"), &point);
            if (preview) {
                x->tool = GRAFEL_TOOL_PENCIL;
                x->linepreview = 0;
            }
            const vn_rgba clear{point.red, point.green, point.blue, 0.0};
            if (lines) object_attr_setjrgba(box->inner, gensym("pointcolor"), &clear);
            whole_bare = painted(box->inner, pv, wholew, wholeh, 0, 0, w, h);
            part_bare = painted(box->inner, pv, ww, wh, left, top, w, h);
            x->tool = tool;
            x->linepreview = linepreview;
            if (lines) object_attr_setjrgba(box->inner, gensym("pointcolor"), &point);
        }
        for (int py = 0; py < wh && py + top < int(h); ++py)
            for (int px = 0; px < ww && px + left < int(w); ++px) {
                const size_t at = size_t(py) * ww + px, whole_at = size_t(py + top) * wholew + px + left;
                const bool line = !whole_bare.empty() &&
                                  (whole[whole_at] != whole_bare[whole_at] || part[at] != part_bare[at]);
                if (channel_gap(part[at], whole[whole_at]) > (line ? std::max(tolerance, 255 / 15) : tolerance))
                    std::abort();
            }
    }
    if (vorn::graphics_live_objects() != objects) std::abort();
    if (bars(x, pv, false) != bars(x, pv, true)) std::abort();

    // Writes between paints of the envelope, which draws from the table's block summaries:
    // each kind of write marks what it changed, and the next paint is still one pass's.
    static const char *const kEdits[] = {"reverse", "smooth", "invert", "undo", "redo"};
    x->envelope = 1;
    x->readonly = 0;
    for (int round = 0; round < 8 && !r.empty(); ++round) {
        const int32_t i = int32_t(r.bytes(3) % uint32_t(d->size));
        const int32_t count = std::min<int32_t>(d->size - i, 1 + int32_t(r.bytes(2)));
        vn_atom a[4];
        switch (r.byte() % 6) {
        case 0:  // index and value
            atom_setlong(&a[0], i);
            atom_setlong(&a[1], value(r, d->range));
            vorn::object_send(box->inner, 0, gensym("list"), 2, a);
            break;
        case 1:  // an operation on a selection, or its undo and redo
            x->selstart = i;
            x->selend = i + count;
            vorn::object_send(box->inner, 0, gensym(kEdits[r.byte() % 5]), 0, nullptr);
            break;
        case 2:  // a pencil stroke
            x->tool = GRAFEL_TOOL_PENCIL;
            vorn::box_mouse(box, "down", vn_point{double(r.byte() % 200), double(r.byte() % 160)}, 0);
            vorn::box_mouse(box, "drag", vn_point{double(r.byte() % 200), double(r.byte() % 160)}, 0);
            vorn::box_mouse(box, "up", vn_point{0, 0}, 0);
            break;
        case 3:  // another object writes through the values pointer and names no range
            for (int32_t k = 0; k < count; ++k) d->values[i + k] = value(r, d->range);
            object_notify(&d->t_ob, module_symbols()->s_modified, nullptr);
            break;
        case 4:  // values from an index
            atom_setlong(&a[0], i);
            atom_setlong(&a[1], value(r, d->range));
            atom_setlong(&a[2], value(r, d->range));
            vorn::object_send(box->inner, 0, gensym("set"), 3, a);
            break;
        default:  // a new size
            atom_setlong(&a[0], 2 + int32_t(r.bytes(2)));
            object_attr_setvalueof(box->inner, gensym("size"), 1, a);
            break;
        }
        if (bars(x, pv, false) != bars(x, pv, true)) std::abort();
    }
    vorn::box_free(box);
    vorn::run_deferred();
    return 0;
}
