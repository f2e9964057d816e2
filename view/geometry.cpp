// geometry.cpp: the mappings between table and view, the view transform, the visible window,
// zoom and scrolling. Nothing is cached: a change of the box, the size or the range shows at
// the next paint or pointer event.
//
// Index of this file:
// [SECTION] frames and the offsets' limits
// [SECTION] index and x, value and y
// [SECTION] the view transform
// [SECTION] the visible window
// [SECTION] zoom and scrolling
// [SECTION] zooming back
#include "view/geometry.h"
#include "view/paintbars.h"

#include "support/symbols.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

// [SECTION] frames and the offsets' limits

namespace {

// Each axis's offset kept between 1/zoom - 1 and 0, so that the zoomed window never leaves
// the table. A zoom that fell to 1 or below is 1 again and shows the whole axis.
void clamp_axis(double &zoom, double &offset) {
    if (!(zoom > 1.0)) {
        zoom = 1.0;
        offset = 0.0;
    }
    double limit = 1.0 / zoom - 1.0;
    offset = offset > limit ? std::min(offset, 0.0) : limit;
}

double scrolled(double offset, double d, double zoom) {
    double moved = offset + d;
    double limit = 1.0 / zoom - 1.0;
    return moved > limit ? std::min(moved, 0.0) : limit;
}

bool zoomed(const grafel *x) { return x->zoomx > 1.0 || x->zoomy > 1.0; }

}  // namespace

grafel_frame grafel_frame_make(double w, double h, const tabledata *store) {
    grafel_frame f{};
    f.w = std::isfinite(w) && w > 0 ? w : 0.0;
    f.h = std::isfinite(h) && h > 0 ? h : 0.0;
    f.n = store ? std::max<int32_t>(store->size, 1) : 1;
    f.r = store ? std::max<int32_t>(store->range, 1) : 1;
    f.issigned = store && store->issigned;
    return f;
}

grafel_frame grafel_frame_of(grafel *x, vn_object *patcherview) {
    vn_rect r{};
    jbox_get_rect_for_view(&x->j_box.b_ob, patcherview, &r);
    return grafel_frame_make(r.width, r.height, x->t.store);
}

// [SECTION] index and x, value and y

int32_t grafel_x_to_index(const grafel_frame &f, double x) {
    double i = f.n * (x / f.w);
    // Not greater than 0 also takes a box of no width (NaN) to the first index.
    if (!(i > 0.0)) return 0;
    if (!(f.n - 1 > i)) return f.n - 1;
    return static_cast<int32_t>(i);
}

double grafel_index_to_x(const grafel_frame &f, double i) { return i / f.n * f.w; }

int32_t grafel_y_to_value(const grafel_frame &f, double y) {
    double frac = 1.0 - y / f.h;
    if (!f.issigned) {
        double s = f.r * frac;
        if (!(s > 0.0)) return 0;
        if (!(f.r - 1 > s)) return f.r - 1;
        return static_cast<int32_t>(s);
    }
    double span = 2.0 * f.r;
    double s = span * frac;
    if (!(s > 0.0)) return -f.r;
    if (!(s < span)) return f.r;
    return static_cast<int32_t>(static_cast<int64_t>(s) - f.r);
}

double grafel_value_to_y(const grafel_frame &f, double v) {
    if (!f.issigned) return f.h * (1.0 - v / f.r);
    return f.h * (1.0 - (v + f.r) / (2.0 * f.r));
}

// The painter's own rounding, so that the edges a test or the pointer reads are the ones drawn.
double grafel_element_left(const grafel_frame &f, double i) {
    return paintbars_x(static_cast<int64_t>(i), f.n, f.w);
}

double grafel_element_width(const grafel_frame &f, double i) {
    auto k = static_cast<int64_t>(i);
    return paintbars_w(k, f.n, f.w, paintbars_x(k, f.n, f.w), 0.0, true);
}

// [SECTION] the view transform

void grafel_applytransform_frame(const grafel *x, const grafel_frame &f, vn_graphics *g) {
    grafel_applytransform_at(x, f, g, 0, 0);
}

void grafel_applytransform_at(const grafel *x, const grafel_frame &f, vn_graphics *g, double left,
                              double top) {
    if (!g) return;
    jgraphics_identity_matrix(g);
    if (left != 0 || top != 0) jgraphics_translate(g, -left, -top);
    jgraphics_scale(g, x->zoomx, x->zoomy);
    // After the scale, so that the translation is in view units.
    if (zoomed(x)) jgraphics_translate(g, f.w * x->offsetx, f.h * x->offsety);
}

void grafel_applytransform(grafel *x, vn_object *patcherview, vn_graphics *g) {
    grafel_applytransform_frame(x, grafel_frame_of(x, patcherview), g);
}

void grafel_pointer_to_view(grafel *x, const grafel_frame &f, double *px, double *py) {
    grafel_applytransform_frame(x, f, x->mapcontext);
    if (x->mapcontext) jgraphics_device_to_user(x->mapcontext, px, py);
}

// [SECTION] the visible window

int32_t grafel_firstvisible(const grafel *x, const grafel_frame &f) {
    return trunc32(f.n * -x->offsetx);
}

int32_t grafel_lastvisible(const grafel *x, const grafel_frame &f) {
    double first = grafel_firstvisible(x, f);
    return trunc32(std::min(f.n / x->zoomx + first, double(f.n - 1)));
}

void grafel_valuewindow(const grafel *x, const grafel_frame &f, int32_t *lo, int32_t *hi) {
    double span = f.span();
    int32_t l = trunc32((1.0 - 1.0 / x->zoomy + x->offsety) * span - f.base());
    if (lo) *lo = l;
    if (hi) *hi = trunc32(std::min(span / x->zoomy + l, double(f.r) - 1.0));
}

// [SECTION] zoom and scrolling

namespace {

// Multiplies the zooms by the step that sel names; nothing for another selector.
void zoom_step(grafel *x, vn_symbol *sel) {
    struct step {
        const char *name;
        double fx, fy;
    };
    static const step steps[] = {
        {"zoom_in", 1.2, 1.2},     {"zoom_out", 0.8, 0.8},  {"zoom_x_in", 1.2, 1.0},
        {"zoom_x_out", 0.8, 1.0},  {"zoom_y_in", 1.0, 1.2}, {"zoom_y_out", 1.0, 0.8},
    };
    const char *name = sel && sel->s_name ? sel->s_name : "";
    for (const step &s : steps) {
        if (std::strcmp(name, s.name) != 0) continue;
        double zx = x->zoomx * s.fx, zy = x->zoomy * s.fy;
        // There is no upper limit, but a zoom whose transform has no inverse (its
        // determinant no longer finite) would leave the pointer's context unusable for good:
        // such a step is not taken.
        if (std::isfinite(zx * zy)) {
            x->zoomx = zx;
            x->zoomy = zy;
        }
        break;
    }
}

// The offset that keeps the point p of a side of length w where it is when the zoom goes from
// z0 to z1: with device p = z (v + w offset), the table's v under p stays.
double offset_about(double offset, double p, double w, double z0, double z1) {
    if (!(w > 0) || !std::isfinite(p)) return offset;
    return offset + p / w * (1.0 / std::max(z1, 1.0) - 1.0 / std::max(z0, 1.0));
}

}  // namespace

void grafel_zoom(grafel *x, vn_symbol *sel, long, vn_atom *) {
    const grafel_zoomstate before = grafel_zoomstate_of(x);
    zoom_step(x, sel);
    clamp_axis(x->zoomx, x->offsetx);
    clamp_axis(x->zoomy, x->offsety);
    grafel_zoom_pushed(x, before);
    jbox_redraw(&x->j_box);
}

void grafel_zoom_about(grafel *x, vn_symbol *sel, const grafel_frame &f, double px, double py) {
    const grafel_zoomstate before = grafel_zoomstate_of(x);
    zoom_step(x, sel);
    // Unzoomed, the offsets are 0 whatever they hold: the transform leaves them out.
    const bool was = before.zoomx > 1.0 || before.zoomy > 1.0;
    x->offsetx = offset_about(was ? before.offsetx : 0.0, px, f.w, before.zoomx, x->zoomx);
    x->offsety = offset_about(was ? before.offsety : 0.0, py, f.h, before.zoomy, x->zoomy);
    clamp_axis(x->zoomx, x->offsetx);
    clamp_axis(x->zoomy, x->offsety);
    grafel_zoom_pushed(x, before);
    jbox_redraw(&x->j_box);
}

void grafel_offset(grafel *x, vn_symbol *, long argc, vn_atom *argv) {
    if (argc == 2 && argv) {
        long t = atom_gettype(argv);
        if (t == VN_ATOM_INT || t == VN_ATOM_FLOAT) {
            double ox = atom_getfloat(argv), oy = atom_getfloat(argv + 1);
            // The transform cannot take an infinite translation; the offsets stay.
            if (!std::isfinite(ox) || !std::isfinite(oy)) {
                object_error(&x->j_box.b_ob, "offset: %s is not a finite number",
                             std::isfinite(ox) ? "the second value" : "the first value");
                return;
            }
            x->offsetx = ox;
            x->offsety = oy;
        }
    } else {
        x->offsetx = 0.0;
        x->offsety = 0.0;
    }
    jbox_redraw(&x->j_box);
}

void grafel_scroll(grafel *x, double dx, double dy) {
    x->offsetx = scrolled(x->offsetx, dx, x->zoomx);
    x->offsety = scrolled(x->offsety, dy, x->zoomy);
}

// A pixel of the box shows 1 / zoom of a view unit, and an offset is in units of the box's
// side: the side times the zoom in pixels.
void grafel_scroll_pixels(grafel *x, const grafel_frame &f, double dx, double dy) {
    auto fraction = [](double d, double side, double zoom) { return side > 0 ? d / (side * std::max(zoom, 1.0)) : 0.0; };
    grafel_scroll(x, fraction(dx, f.w, x->zoomx), fraction(dy, f.h, x->zoomy));
}

void grafel_scrollby(grafel *x, vn_symbol *, long argc, vn_atom *argv) {
    double d[2] = {0.0, 0.0};
    for (long i = 0; i < 2; ++i) {
        long t = i < argc && argv ? atom_gettype(argv + i) : VN_ATOM_NOTHING;
        if (t != VN_ATOM_INT && t != VN_ATOM_FLOAT) {
            object_error(self(x), "scroll: needs DX DY, two numbers of pixels");
            return;
        }
        d[i] = atom_getfloat(argv + i);
        if (!std::isfinite(d[i])) {
            object_error(self(x), "scroll: %s is not a finite number", i == 0 ? "DX" : "DY");
            return;
        }
    }
    // In the box's pixels as its window shows it: the first view of its patcher.
    vn_object *patcher = nullptr;
    object_obex_lookup(self(x), module_symbols()->s_obex_patcher, &patcher);
    const grafel_frame f = grafel_frame_of(x, patcher ? jpatcher_get_firstview(patcher) : nullptr);
    const grafel_zoomstate before = grafel_zoomstate_of(x);
    grafel_scroll_pixels(x, f, d[0], d[1]);
    const grafel_zoomstate &s = x->scrolled;
    bool joins = s.zoomx == before.zoomx && s.zoomy == before.zoomy && s.offsetx == before.offsetx &&
                 s.offsety == before.offsety;
    if (!joins) grafel_zoom_pushed(x, before);
    x->scrolled = grafel_zoomstate_of(x);
    // The pointer stayed; the table moved under it.
    if (x->hoverindex >= 0) {
        double px = x->pointerx, py = x->pointery;
        grafel_pointer_to_view(x, f, &px, &py);
        x->hoverindex = grafel_x_to_index(f, px);
    }
    jbox_redraw(&x->j_box);
}

long grafel_canzoomout(grafel *x) { return zoomed(x) ? 1 : 0; }

// [SECTION] zooming back

grafel_zoomstate grafel_zoomstate_of(const grafel *x) {
    return grafel_zoomstate{x->zoomx, x->zoomy, x->offsetx, x->offsety};
}

void grafel_zoom_pushed(grafel *x, const grafel_zoomstate &before) {
    if (before.zoomx == x->zoomx && before.zoomy == x->zoomy && before.offsetx == x->offsetx &&
        before.offsety == x->offsety)
        return;
    x->scrolled = grafel_zoomstate{};
    if (x->zoomcount == GRAFEL_ZOOM_BACK) {
        std::move(x->zooms + 1, x->zooms + GRAFEL_ZOOM_BACK, x->zooms);
        x->zoomcount--;
    }
    x->zooms[x->zoomcount++] = before;
}

void grafel_zoomselection(grafel *x) {
    const int64_t n = x->t.store->size;
    const int64_t s = std::clamp<int64_t>(x->selstart, 0, n), e = std::clamp<int64_t>(x->selend, s, n);
    if (x->selstart < 0 || s == e) {
        object_error(&x->j_box.b_ob, "zoomselection: nothing is selected");
        return;
    }
    const grafel_zoomstate before = grafel_zoomstate_of(x);
    x->zoomx = double(n) / double(e - s);
    x->offsetx = -double(s) / double(n);
    clamp_axis(x->zoomx, x->offsetx);
    grafel_zoom_pushed(x, before);
    jbox_redraw(&x->j_box);
}

void grafel_zoomfit(grafel *x) {
    const grafel_zoomstate before = grafel_zoomstate_of(x);
    x->zoomx = x->zoomy = 1.0;
    x->offsetx = x->offsety = 0.0;
    grafel_zoom_pushed(x, before);
    jbox_redraw(&x->j_box);
}

void grafel_zoomback(grafel *x) {
    if (x->zoomcount == 0) return;
    x->scrolled = grafel_zoomstate{};
    const grafel_zoomstate &z = x->zooms[--x->zoomcount];
    x->zoomx = z.zoomx;
    x->zoomy = z.zoomy;
    x->offsetx = z.offsetx;
    x->offsety = z.offsety;
    clamp_axis(x->zoomx, x->offsetx);
    clamp_axis(x->zoomy, x->offsety);
    jbox_redraw(&x->j_box);
}

long grafel_canzoomback(grafel *x) { return x->zoomcount > 0 ? 1 : 0; }
