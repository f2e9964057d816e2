// draw.cpp: contexts, image surfaces, paths, gradients, colours and matrices on cairo.
//
// Index of this file:
// [SECTION] Records and the live count
// [SECTION] Image surfaces
// [SECTION] Contexts
// [SECTION] Sources, paths, fills and strokes
// [SECTION] Linear gradients
// [SECTION] Colours
// [SECTION] Matrices
#include "vorn/graphics/records.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace vorn {
namespace {
long g_live = 0;
}

// [SECTION] Records and the live count

bool graphics_take() { return mem_take(); }
void graphics_count(long delta) { g_live += delta; }
long graphics_live_objects() { return g_live; }

// Who takes the cairo object may draw on it or read it as they like: its pixels are settled.
cairo_t *graphics_cairo(vn_graphics *g) {
    graphics_settle(g);
    return g ? g->cr : nullptr;
}
cairo_surface_t *surface_cairo(vn_surface *s) {
    if (s) surface_settle(s->s);
    return s ? s->s : nullptr;
}

namespace {
// A new image surface's pixels are cleared the first time anything draws on them or reads
// them, and not at all when that first drawing is an opaque fill of every pixel (the
// background a view paints first): the fill sets every byte, and clearing them before it
// would be one more pass over them all. Surfaces marked so carry this key.
const cairo_user_data_key_t k_unclear{};
const cairo_user_data_key_t k_pixels{};  // the pixels we allocated, freed with the surface
}  // namespace

void surface_settle(cairo_surface_t *s) {
    if (!s || !cairo_surface_get_user_data(s, &k_unclear)) return;
    cairo_surface_set_user_data(s, &k_unclear, nullptr, nullptr);
    std::memset(cairo_image_surface_get_data(s), 0,
                (size_t)cairo_image_surface_get_stride(s) * (size_t)cairo_image_surface_get_height(s));
    cairo_surface_mark_dirty(s);
}

void graphics_settle(vn_graphics *g) {
    if (g) surface_settle(cairo_get_target(g->cr));
}

vn_graphics *graphics_wrap(cairo_t *cr, bool borrowed) {
    if (!graphics_take() || cairo_status(cr) != CAIRO_STATUS_SUCCESS) return nullptr;
    auto *g = new (std::nothrow) vn_graphics;
    if (!g) return nullptr;
    g->cr = cairo_reference(cr);
    g->borrowed = borrowed;
    cairo_get_matrix(cr, &g->base);
    graphics_count(1);
    return g;
}

long long picture_bytes(long width, long height) {
    return (long long)cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, (int)width) * height;
}

namespace {

// The surfaces refused to a box while it paints, each said once: a box asks again at every
// frame, and the same line at every frame would bury the console. A box freed leaves its own.
struct Refusal {
    const vn_object *box;
    long width, height;
};
std::vector<Refusal> g_refusals;

// Whether the box was refused a surface of that size before; notes it when not.
bool refused_before(const vn_object *box, long width, long height) {
    std::erase_if(g_refusals, [](const Refusal &r) { return !object_is_live(r.box); });
    for (const Refusal &r : g_refusals)
        if (r.box == box && r.width == width && r.height == height) return true;
    if (g_refusals.size() >= 64) g_refusals.erase(g_refusals.begin());
    g_refusals.push_back({box, width, height});
    return false;
}

}  // namespace

bool picture_take(long long bytes, long width, long height, const char *file) {
    if (mem_take_bytes(bytes)) return true;
    const double mb = double(bytes) / (1024.0 * 1024.0);
    if (file) {
        console_error("could not write \"%s\": a picture of %ld by %ld pixels needs %.0f MB, more than "
                      "the memory limit leaves", file, width, height, mb);
    } else if (const vn_object *box = painting_box(); !box || !refused_before(box, width, height)) {
        console_line(Level::error, acting_object(),
                     "a picture of %ld by %ld pixels needs %.0f MB, more than the memory limit leaves",
                     width, height, mb);
    }
    return false;
}

void graphics_unwrap(vn_graphics *g) {
    if (!g) return;
    // Whatever the owner left saved is popped, so the cairo context is as it was given.
    for (; g->depth > 0; --g->depth) cairo_restore(g->cr);
    cairo_destroy(g->cr);
    delete g;
    graphics_count(-1);
}

}  // namespace vorn

using namespace vorn;

namespace {

// A surface record around a new cairo surface made by `make`; null (nothing left) on failure.
// An image surface's pixels (`pixels`) count against the memory limit; a surface of shapes
// holds none.
template <class Make>
vn_surface *surface_new(long width, long height, bool pixels, Make &&make) {
    if (width < 0 || height < 0) return nullptr;
    if (width > kMaxSurfaceSide || height > kMaxSurfaceSide) return nullptr;
    if (!graphics_take()) return nullptr;
    const long long bytes = pixels ? picture_bytes(width, height) : 0;
    if (!picture_take(bytes, width, height, nullptr)) return nullptr;
    auto *s = new (std::nothrow) vn_surface;
    if (!s) {
        mem_give_bytes(bytes);
        return nullptr;
    }
    s->s = make((int)width, (int)height);
    if (cairo_surface_status(s->s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s->s);
        delete s;
        mem_give_bytes(bytes);
        return nullptr;
    }
    s->width = width;
    s->height = height;
    s->bytes = bytes;
    graphics_count(1);
    return s;
}

// An ARGB surface on pixels of our own, not yet cleared (see surface_settle).
cairo_surface_t *image_surface(int width, int height) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    const size_t bytes = stride > 0 ? (size_t)stride * (size_t)height : 0;
    if (bytes == 0) return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    auto *pixels = static_cast<unsigned char *>(std::aligned_alloc(64, (bytes + 63) & ~size_t{63}));
    if (!pixels) return cairo_image_surface_create(CAIRO_FORMAT_INVALID, 0, 0);  // in error
    cairo_surface_t *s = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, stride);
    if (cairo_surface_set_user_data(s, &k_pixels, pixels, std::free) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);  // an error surface, or one that cannot own its pixels
        std::free(pixels);
        return cairo_image_surface_create(CAIRO_FORMAT_INVALID, 0, 0);
    }
    if (cairo_surface_set_user_data(s, &k_unclear, pixels, nullptr) != CAIRO_STATUS_SUCCESS)
        std::memset(pixels, 0, bytes);
    return s;
}

// Whether filling the rectangle now sets every pixel of the context's own surface, whatever
// they held: an opaque colour drawn over them, the rectangle covering the surface and no clip
// keeping any pixel out.
bool fills_all(cairo_t *cr, double x, double y, double width, double height) {
    cairo_surface_t *t = cairo_get_target(cr);
    if (!cairo_surface_get_user_data(t, &k_unclear) || cairo_get_group_target(cr) != t) return false;
    cairo_operator_t op = cairo_get_operator(cr);
    double r, g, b, a;
    if ((op != CAIRO_OPERATOR_OVER && op != CAIRO_OPERATOR_SOURCE) ||
        cairo_pattern_get_rgba(cairo_get_source(cr), &r, &g, &b, &a) != CAIRO_STATUS_SUCCESS || a < 1)
        return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0) return false;
    const int w = cairo_image_surface_get_width(t), h = cairo_image_surface_get_height(t);
    auto covers = [&](double rx, double ry, double rw, double rh) {
        double x0 = rx, y0 = ry, x1 = rx + rw, y1 = ry + rh;
        cairo_user_to_device(cr, &x0, &y0);
        cairo_user_to_device(cr, &x1, &y1);
        return std::min(x0, x1) <= 0 && std::min(y0, y1) <= 0 && std::max(x0, x1) >= w && std::max(y0, y1) >= h;
    };
    if (!covers(x, y, width, height)) return false;
    cairo_rectangle_list_t *clip = cairo_copy_clip_rectangle_list(cr);
    bool whole = clip->status == CAIRO_STATUS_SUCCESS && clip->num_rectangles == 1 &&
                 covers(clip->rectangles[0].x, clip->rectangles[0].y, clip->rectangles[0].width,
                        clip->rectangles[0].height);
    cairo_rectangle_list_destroy(clip);
    return whole;
}

}  // namespace

extern "C" {

// [SECTION] Image surfaces

VN_EXPORT vn_surface *jgraphics_image_surface_create(long format, long width, long height) {
    if (format != VN_IMAGE_FORMAT_ARGB32) return nullptr;
    return surface_new(width, height, true, image_surface);
}

VN_EXPORT vn_surface *jgraphics_surface_create_similar(vn_graphics *g, long width, long height) {
    if (!g) return nullptr;
    cairo_surface_t *target = cairo_get_target(g->cr);
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE)
        return surface_new(width, height, true, image_surface);
    // A vector target's own kind of surface records the drawing, and plays it back as shapes.
    return surface_new(width, height, false, [target](int w, int h) {
        return cairo_surface_create_similar(target, CAIRO_CONTENT_COLOR_ALPHA, w, h);
    });
}

VN_EXPORT void jgraphics_surface_destroy(vn_surface *s) {
    if (!s) return;
    cairo_surface_destroy(s->s);
    mem_give_bytes(s->bytes);
    delete s;
    graphics_count(-1);
}

VN_EXPORT long jgraphics_image_surface_get_width(vn_surface *s) { return s ? s->width : 0; }
VN_EXPORT long jgraphics_image_surface_get_height(vn_surface *s) { return s ? s->height : 0; }

VN_EXPORT unsigned char *jgraphics_image_surface_lockpixels(vn_surface *s, long *stride) {
    if (stride) *stride = 0;
    if (!s || !stride) return nullptr;
    surface_settle(s->s);
    cairo_surface_flush(s->s);  // drawing cairo still holds back lands in the pixels first
    unsigned char *data = cairo_image_surface_get_data(s->s);
    if (data) *stride = cairo_image_surface_get_stride(s->s);
    return data;
}

VN_EXPORT void jgraphics_image_surface_unlockpixels(vn_surface *s) {
    // cairo may keep what it knows of the pixels; it must read them afresh.
    if (s) cairo_surface_mark_dirty(s->s);
}

// [SECTION] Contexts

VN_EXPORT vn_graphics *jgraphics_create(vn_surface *s) {
    cairo_surface_t *target = s ? cairo_surface_reference(s->s)
                                : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t *cr = cairo_create(target);
    cairo_surface_destroy(target);  // the context holds it now
    vn_graphics *g = graphics_wrap(cr, false);
    cairo_destroy(cr);
    return g;
}

VN_EXPORT void jgraphics_destroy(vn_graphics *g) {
    if (g && !g->borrowed) graphics_unwrap(g);
}

VN_EXPORT void jgraphics_save(vn_graphics *g) {
    if (!g) return;
    cairo_save(g->cr);
    ++g->depth;
}

VN_EXPORT void jgraphics_restore(vn_graphics *g) {
    // cairo would put the whole context in error for an unmatched restore.
    if (!g || g->depth == 0) return;
    cairo_restore(g->cr);
    --g->depth;
}

VN_EXPORT void jgraphics_clip_extents(vn_graphics *g, double *x, double *y, double *width, double *height) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (g) cairo_clip_extents(g->cr, &x1, &y1, &x2, &y2);
    if (x) *x = x1;
    if (y) *y = y1;
    if (width) *width = x2 - x1;
    if (height) *height = y2 - y1;
}

// [SECTION] Sources, paths, fills and strokes

VN_EXPORT void jgraphics_set_source_jrgba(vn_graphics *g, const vn_rgba *c) {
    if (g && c) cairo_set_source_rgba(g->cr, c->red, c->green, c->blue, c->alpha);
}
VN_EXPORT void jgraphics_set_source(vn_graphics *g, vn_pattern *p) {
    if (g && p) cairo_set_source(g->cr, p->p);
}
VN_EXPORT void jgraphics_set_source_surface(vn_graphics *g, vn_surface *s, double x, double y) {
    if (!g || !s) return;
    surface_settle(s->s);
    cairo_set_source_surface(g->cr, s->s, x, y);
}

VN_EXPORT void jgraphics_rectangle(vn_graphics *g, double x, double y, double width, double height) {
    if (g) cairo_rectangle(g->cr, x, y, width, height);
}
VN_EXPORT void jgraphics_rectangle_fill_fast(vn_graphics *g, double x, double y, double width,
                                             double height) {
    if (!g) return;
    if (fills_all(g->cr, x, y, width, height))
        cairo_surface_set_user_data(cairo_get_target(g->cr), &k_unclear, nullptr, nullptr);
    else
        graphics_settle(g);
    cairo_new_path(g->cr);
    cairo_rectangle(g->cr, x, y, width, height);
    cairo_fill(g->cr);
}
VN_EXPORT void jgraphics_move_to(vn_graphics *g, double x, double y) {
    if (g) cairo_move_to(g->cr, x, y);
}
VN_EXPORT void jgraphics_line_to(vn_graphics *g, double x, double y) {
    if (g) cairo_line_to(g->cr, x, y);
}
VN_EXPORT void jgraphics_fill(vn_graphics *g) {
    if (!g) return;
    graphics_settle(g);
    cairo_fill(g->cr);
}
VN_EXPORT void jgraphics_stroke(vn_graphics *g) {
    if (!g) return;
    graphics_settle(g);
    cairo_stroke(g->cr);
}
VN_EXPORT void jgraphics_set_line_width(vn_graphics *g, double width) {
    if (g) cairo_set_line_width(g->cr, width);
}

// [SECTION] Linear gradients

VN_EXPORT vn_pattern *jgraphics_pattern_create_linear(double x0, double y0, double x1, double y1) {
    if (!graphics_take()) return nullptr;
    auto *p = new (std::nothrow) vn_pattern;
    if (!p) return nullptr;
    p->p = cairo_pattern_create_linear(x0, y0, x1, y1);
    if (cairo_pattern_status(p->p) != CAIRO_STATUS_SUCCESS) {
        cairo_pattern_destroy(p->p);
        delete p;
        return nullptr;
    }
    graphics_count(1);
    return p;
}

VN_EXPORT void jgraphics_pattern_destroy(vn_pattern *p) {
    if (!p) return;
    cairo_pattern_destroy(p->p);
    delete p;
    graphics_count(-1);
}

VN_EXPORT void jgraphics_pattern_add_color_stop_rgba(vn_pattern *p, double offset, double red,
                                                     double green, double blue, double alpha) {
    if (p) cairo_pattern_add_color_stop_rgba(p->p, std::clamp(offset, 0.0, 1.0), red, green, blue, alpha);
}

VN_EXPORT void jgraphics_pattern_add_color_for_proportion(vn_pattern *p, double x) {
    if (!p) return;
    int n = 0;
    cairo_pattern_get_color_stop_count(p->p, &n);
    if (n == 0) return;
    // cairo keeps stops in the order they were added; the first and last are by offset, and
    // among stops at one offset the earliest comes first and the latest last.
    double lo[5], hi[5], cur[5];
    cairo_pattern_get_color_stop_rgba(p->p, 0, &lo[0], &lo[1], &lo[2], &lo[3], &lo[4]);
    std::copy(lo, lo + 5, hi);
    for (int i = 1; i < n; ++i) {
        cairo_pattern_get_color_stop_rgba(p->p, i, &cur[0], &cur[1], &cur[2], &cur[3], &cur[4]);
        if (cur[0] < lo[0]) std::copy(cur, cur + 5, lo);
        if (cur[0] >= hi[0]) std::copy(cur, cur + 5, hi);
    }
    if (std::isnan(x)) x = 0;
    cairo_pattern_add_color_stop_rgba(p->p, std::clamp(x, 0.0, 1.0), (lo[1] + hi[1]) / 2,
                                      (lo[2] + hi[2]) / 2, (lo[3] + hi[3]) / 2, (lo[4] + hi[4]) / 2);
}

// [SECTION] Colours

VN_EXPORT void jgraphics_jrgba_overlay(const vn_rgba *a, const vn_rgba *b, vn_rgba *out) {
    if (!a || !b || !out) return;
    double ka = a->alpha, kb = b->alpha * (1 - a->alpha);
    double alpha = ka + kb;
    if (alpha <= 0) {
        *out = vn_rgba{0, 0, 0, 0};
        return;
    }
    *out = vn_rgba{(a->red * ka + b->red * kb) / alpha, (a->green * ka + b->green * kb) / alpha,
                   (a->blue * ka + b->blue * kb) / alpha, alpha};
}

VN_EXPORT vn_err jgraphics_attr_setrgba(vn_object *x, vn_object *attr, long argc, vn_atom *argv) {
    if (argc < 3 || !argv) return VN_ERR_BAD_ARG;
    double v[4] = {0, 0, 0, 1};
    for (long i = 0; i < std::min(argc, 4L); ++i) {
        if (argv[i].a_type != VN_ATOM_INT && argv[i].a_type != VN_ATOM_FLOAT) return VN_ERR_BAD_ARG;
        double d = atom_getfloat(&argv[i]);
        v[i] = std::isnan(d) ? 0 : std::clamp(d, 0.0, 1.0);
    }
    char *field = attr_field(x, attr, syms().s_float64, 4);
    if (!field) return VN_ERR_GENERIC;
    std::memcpy(field, v, sizeof v);
    return VN_ERR_NONE;
}

VN_EXPORT vn_err object_attr_getjrgba(vn_object *x, vn_symbol *name, vn_rgba *c) {
    if (!c) return VN_ERR_BAD_ARG;
    *c = vn_rgba{0, 0, 0, 0};
    vn_atom buf[4];
    vn_atom *argv = buf;
    long argc = 4;
    vn_err err = object_attr_getvalueof(x, name, &argc, &argv);
    // A getter may answer in a list of its own instead of ours; that one is ours to free.
    std::unique_ptr<vn_atom, void (*)(vn_atom *)> owned(argv != buf ? argv : nullptr,
                                                        [](vn_atom *p) { sysmem_freeptr(p); });
    if (err != VN_ERR_NONE) return err;
    if (argc < 3) return VN_ERR_NOT_FOUND;
    for (long i = 0; i < argc; ++i)
        if (argv[i].a_type != VN_ATOM_INT && argv[i].a_type != VN_ATOM_FLOAT) return VN_ERR_NOT_FOUND;
    *c = vn_rgba{atom_getfloat(&argv[0]), atom_getfloat(&argv[1]), atom_getfloat(&argv[2]),
                 argc > 3 ? atom_getfloat(&argv[3]) : 1.0};
    return VN_ERR_NONE;
}

VN_EXPORT vn_err object_attr_setjrgba(vn_object *x, vn_symbol *name, const vn_rgba *c) {
    if (!c) return VN_ERR_BAD_ARG;
    vn_atom v[4];
    atom_setfloat(&v[0], c->red);
    atom_setfloat(&v[1], c->green);
    atom_setfloat(&v[2], c->blue);
    atom_setfloat(&v[3], c->alpha);
    return object_attr_setvalueof(x, name, 4, v);
}

// [SECTION] Matrices

VN_EXPORT void jgraphics_identity_matrix(vn_graphics *g) {
    if (g) cairo_set_matrix(g->cr, &g->base);
}
VN_EXPORT void jgraphics_scale(vn_graphics *g, double sx, double sy) {
    if (g) cairo_scale(g->cr, sx, sy);
}
VN_EXPORT void jgraphics_translate(vn_graphics *g, double tx, double ty) {
    if (g) cairo_translate(g->cr, tx, ty);
}

// Device positions are relative to the context's own origin (a box's top left for the paint
// context of a box): the user-to-origin matrix is the current one without the base.
static bool user_matrix(vn_graphics *g, cairo_matrix_t *m) {
    cairo_matrix_t ctm, inv_base = g->base;
    cairo_get_matrix(g->cr, &ctm);
    if (cairo_matrix_invert(&inv_base) != CAIRO_STATUS_SUCCESS) return false;
    cairo_matrix_multiply(m, &ctm, &inv_base);
    return true;
}

VN_EXPORT void jgraphics_device_to_user(vn_graphics *g, double *x, double *y) {
    cairo_matrix_t m;
    if (!g || !x || !y || !user_matrix(g, &m)) return;
    if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return;
    cairo_matrix_transform_point(&m, x, y);
}

VN_EXPORT void jgraphics_user_to_device(vn_graphics *g, double *x, double *y) {
    cairo_matrix_t m;
    if (!g || !x || !y || !user_matrix(g, &m)) return;
    cairo_matrix_transform_point(&m, x, y);
}

}  // extern "C"
