// paint.cpp: the view's painting. Each paint draws everything from scratch: the background
// on the patcher view's context; the content (background, zero line, shadows and points, the
// marker under the pointer) on a surface through the zoom; the selection and the preview line
// on a second surface through the zoom; the hint unzoomed on top. Every surface, context,
// pattern, font and layout a paint makes is gone before it returns. The shadows and points
// are view/drawbars.h's; what every step draws with, view/paintreach.h's.
//
// Index of this file:
// [SECTION] the layers
// [SECTION] the paint and its steps
#include "view/paint.h"

#include "view/axes.h"
#include "view/drawbars.h"
#include "view/geometry.h"
#include "view/overlay.h"
#include "view/paintbars.h"
#include "view/paintreach.h"

#include "support/guards.h"
#include "support/symbols.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

// [SECTION] the layers

namespace {

using namespace viewpaint;

using font_guard = host_guard<vn_font *, jfont_destroy>;
using layout_guard = host_guard<vn_textlayout *, jtextlayout_destroy>;

// The part of the box that shows on dst, in whole pixels of the box; cut only where some of
// the box does not show, so that a box that shows whole is painted as it always was. A view
// far larger than its window is painted on layers of the window's size at most.
grafel_paintpart shown_part(vn_graphics *dst, const grafel_frame &f) {
    double cx = 0, cy = 0, cw = 0, ch = 0;
    jgraphics_clip_extents(dst, &cx, &cy, &cw, &ch);
    const double right = double(surface_side(f.w)), bottom = double(surface_side(f.h));
    const double x0 = std::clamp(std::floor(cx), 0.0, right), y0 = std::clamp(std::floor(cy), 0.0, bottom);
    const double x1 = std::clamp(std::ceil(cx + cw), x0, right), y1 = std::clamp(std::ceil(cy + ch), y0, bottom);
    if (x0 == 0 && y0 == 0 && x1 == right && y1 == bottom) return {};
    return {true, x0, y0, x1 - x0, y1 - y0};
}

// One drawing surface of the paint's layer with its own context, the view transform applied
// after a save; the context goes first, then the surface. It is made like the surface it is
// painted into, so that a vector picture keeps what is drawn on it as shapes.
struct Layer {
    surface_guard surface;
    context_guard g;
    Layer(grafel *x, const grafel_paintframe &p, vn_graphics *dst)
        : surface(jgraphics_surface_create_similar(dst, surface_side(p.sw()), surface_side(p.sh()))),
          g(jgraphics_create(surface.get())) {
        jgraphics_save(g.get());
        grafel_applytransform_at(x, p.f, g.get(), p.ox(), p.oy());
    }
    // Restores the context and paints the surface into dst through the layer's rectangle.
    void paint_into(vn_graphics *dst, const grafel_paintframe &p) {
        jgraphics_restore(g.get());
        jgraphics_set_source_surface(dst, surface.get(), p.ox(), p.oy());
        jgraphics_rectangle(dst, p.ox(), p.oy(), p.sw(), p.sh());
        jgraphics_fill(dst);
    }
};

}  // namespace

// [SECTION] the paint and its steps

grafel_paintframe grafel_paintframe_make(const grafel_frame &f) {
    grafel_paintframe p{f, (f.w + 1) / f.n, f.h / f.r};
    if (f.issigned) p.ph *= 0.5;
    return p;
}

grafel_paintframe grafel_paintframe::limited() const {
    grafel_paintframe p = *this;
    p.barw = std::max(barw, 1.0);
    p.ph = std::max(ph, 1.0);
    return p;
}

void grafel_paint(grafel *x, vn_object *patcherview) {
    const vn_rgba line = colour(x, g_words.linecolor);
    const vn_rgba bg = colour(x, g_words.bgcolor);
    const vn_rgba point = colour(x, g_words.pointcolor);
    vn_graphics *g = patcherview_get_jgraphics(patcherview);
    if (!g) return;
    const grafel_frame f = grafel_frame_of(x, patcherview);
    grafel_paintframe raw = grafel_paintframe_make(f);
    raw.part = shown_part(g, f);
    const grafel_paintframe p = raw.limited();
    if (bg.alpha != 0.0) fill(g, &bg, 0, 0, f.w, f.h);

    // Where nothing of the box shows, its layers would show nothing.
    if (!raw.part.cut || (raw.part.w > 0 && raw.part.h > 0)) {
        {
            Layer content(x, p, g);
            vn_graphics *g1 = content.g.get();
            if (bg.alpha != 0.0) {
                jgraphics_set_source_jrgba(g1, &bg);
                fill_rect(g1, 0, 0, f.w, f.h, p.sw(), p.sh());
            }
            grafel_drawaxes(x, g1, p);
            jgraphics_set_source_jrgba(g1, &line);
            grafel_drawzeroline(x, g1, raw);
            grafel_drawoverlay(x, g1, p);
            jgraphics_set_source_jrgba(g1, &point);
            grafel_drawbars(x, g1, &point, p);
            jgraphics_set_source_jrgba(g1, &line);
            grafel_drawhover(x, g1, p);
            content.paint_into(g, p);
        }
        Layer overlay(x, p, g);
        vn_graphics *g2 = overlay.g.get();
        grafel_drawselection(x, g2, p);
        jgraphics_set_source_jrgba(g2, &line);
        grafel_drawpreview(x, g2, p);
        overlay.paint_into(g, p);
    }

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
    line_seen(g, 0, y, f.w + 4, y, p.sw(), p.sh());
}

void grafel_drawbars(grafel *x, vn_graphics *g, const vn_rgba *pointcolor,
                     const grafel_paintframe &p) {
    drawbars_with([](auto &&...a) { paintbars_visible(a...); }, true, x, g, pointcolor, p);
}

void grafel_drawhover(grafel *x, vn_graphics *g, const grafel_paintframe &p) {
    if (x->tool != GRAFEL_TOOL_PENCIL && x->tool != GRAFEL_TOOL_LINE) return;
    if (!x->hover || x->buttondown) return;
    const grafel_frame &f = p.f;
    const double w = f.w, ph = p.ph;
    const int64_t i = grafel_x_to_index(f, x->lastx);
    const double y = grafel_value_to_y(f, grafel_snapvalue(x, grafel_y_to_value(f, x->lasty), true));
    const double gap = p.barw > 3.0 ? 1.0 : 0.0;
    const double ex = paintbars_x(i, f.n, w);
    const bool last = i >= grafel_lastvisible(x, f);
    fill_rect(g, ex, y - ph, paintbars_w(i, f.n, w, ex, gap, last), ph, p.sw(), p.sh());
}

void grafel_drawselection(grafel *x, vn_graphics *g, const grafel_paintframe &p) {
    if (x->selstart == -1) return;
    const double n = p.f.n, w = p.f.w, h = p.f.h;
    vn_rgba c = colour(x, g_words.selectioncolor);
    c.alpha *= 0.5;
    jgraphics_set_source_jrgba(g, &c);
    fill_rect(g, x->selstart / n * w, 0, (double(x->selend) - x->selstart) / n * w, h, p.sw(), p.sh());
}

void grafel_drawpreview(grafel *x, vn_graphics *g, const grafel_paintframe &p) {
    if (!x->hover) return;
    if (x->tool != GRAFEL_TOOL_LINE && !(x->tool == GRAFEL_TOOL_PENCIL && x->linepreview)) return;
    const grafel_frame &f = p.f;
    const double w = f.w;
    const int32_t a = x->lastindex;
    const int32_t at = std::clamp(a, 0, x->t.store->size - 1);
    const double v = x->t.store->values[at];
    double x0 = a / double(f.n) * w + p.barw * 0.5, y0 = grafel_value_to_y(f, v) - p.ph * 0.5;
    const double x1 = x->lastx, y1 = x->lasty;
    // An anchor beyond the rows seen starts the line where it crosses their margin, in the
    // same direction; a line wholly beyond them on one side shows nothing.
    const Rows seen = seen_rows(g, p.sh(), 2);
    const double edge = std::clamp(y0, seen.top, seen.bottom);
    if (edge != y0) {
        if (std::clamp(y1, seen.top, seen.bottom) == edge && y1 != edge) return;
        x0 = x1 + (x0 - x1) * ((edge - y1) / (y0 - y1));
        y0 = edge;
    }
    line_seen(g, x0, y0, x1, y1, p.sw(), p.sh());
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
