// fonts.cpp: fonts, text measure and text layouts on Pango.
//
// All text is laid out in one Pango context of the host's own, with fixed font options
// (grey antialiasing, no hinting, no metric rounding), so that measures do not depend on the
// surface drawn to and a window shows the same pixels as a headless picture.
#include "vorn/graphics/records.h"

#include <algorithm>
#include <cmath>

namespace vorn {
namespace {

constexpr const char *kSystemFont = "DejaVu Sans";

// Built on the first call and kept for the life of the process, so callers borrow it and must not
// unref it.
PangoContext *text_context() {
    static PangoContext *ctx = [] {
        PangoFontMap *map = pango_cairo_font_map_new();
        PangoContext *c = pango_font_map_create_context(map);
        g_object_unref(map);  // the context keeps it
        cairo_font_options_t *o = cairo_font_options_create();
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        // The context takes its own copy of the options, which is why they can be destroyed right
        // after.
        pango_cairo_context_set_font_options(c, o);
        cairo_font_options_destroy(o);
        return c;
    }();
    return ctx;
}

// The caller frees the result. A null or empty name falls back to the system font, and a slant or
// weight other than the italic and bold constants gives the normal face.
PangoFontDescription *describe(const char *name, long slant, long weight, double size) {
    PangoFontDescription *d = pango_font_description_new();
    pango_font_description_set_family(d, name && *name ? name : kSystemFont);
    pango_font_description_set_style(d, slant == VN_FONT_SLANT_ITALIC ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_weight(d, weight == VN_FONT_WEIGHT_BOLD ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // An absolute size is in device units rather than points, so no screen resolution enters the
    // measure: size 12 is stored as 12 * 1024 = 12288 Pango units.
    pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
    return d;
}

// A one-line layout of the text; the caller unrefs it. Text that is not UTF-8 (a name typed
// as bytes) is laid out with U+FFFD in place of each fault, as the layout itself would show
// it, but without the layout's warning on standard error.
PangoLayout *line_layout(const PangoFontDescription *d, const char *text) {
    PangoLayout *l = pango_layout_new(text_context());
    // The layout copies the description, so the caller may free its own while the layout lives.
    pango_layout_set_font_description(l, d);
    if (g_utf8_validate(text, -1, nullptr)) {
        pango_layout_set_text(l, text, -1);
    } else {
        gchar *valid = g_utf8_make_valid(text, -1);
        pango_layout_set_text(l, valid, -1);
        g_free(valid);
    }
    return l;
}

// Takes the logical extents, not the ink: they include line height and the advance of spaces, so
// text with the same font lines up whatever its letters. Fractions are kept, so 51712 Pango units
// give 50.5.
void logical_size(PangoLayout *l, double *w, double *h) {
    PangoRectangle logical;
    pango_layout_get_extents(l, nullptr, &logical);
    *w = (double)logical.width / PANGO_SCALE;
    *h = (double)logical.height / PANGO_SCALE;
}

}  // namespace

// Uses the same description and layout as draw_text, so it foretells the width that draw_text
// returns for the same text and size.
double text_width(const std::string &text, double size) {
    PangoFontDescription *d = describe(kSystemFont, 0, 0, size);
    PangoLayout *l = line_layout(d, text.c_str());
    double w, h;
    logical_size(l, &w, &h);
    g_object_unref(l);
    pango_font_description_free(d);
    return w;
}

// The rectangle joins whatever path cr already holds and both are filled; afterwards the path is
// empty and the source colour stays set.
void fill_rect(cairo_t *cr, const vn_rgba &c, double x, double y, double w, double h) {
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

// Centres the text vertically in the band and returns its width. With top 10, height 20 and a text
// 14 high it starts at 13; a text taller than the band sticks out equally above and below, as
// nothing clips it here.
double draw_text(cairo_t *cr, const std::string &text, double size, double x, double top, double height,
                 const vn_rgba &c) {
    PangoFontDescription *d = describe(kSystemFont, 0, 0, size);
    PangoLayout *l = line_layout(d, text.c_str());
    double w, h;
    logical_size(l, &w, &h);
    cairo_save(cr);
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
    cairo_move_to(cr, x, top + (height - h) / 2);
    pango_cairo_show_layout(cr, l);
    cairo_restore(cr);
    g_object_unref(l);
    pango_font_description_free(d);
    return w;
}

}  // namespace vorn

using namespace vorn;

extern "C" {

// [SECTION] Fonts

VN_EXPORT const char *systemfontname(void) { return kSystemFont; }

VN_EXPORT vn_font *jfont_create(const char *name, long slant, long weight, double size) {
    // Written as !(size > 0) so that NaN is refused too, since every comparison with NaN is false.
    if (!(size > 0) || !std::isfinite(size) || !graphics_take()) return nullptr;
    auto *f = new (std::nothrow) vn_font;
    if (!f) return nullptr;
    f->desc = describe(name, slant, weight, size);
    graphics_count(1);
    return f;
}

VN_EXPORT void jfont_destroy(vn_font *f) {
    if (!f) return;
    pango_font_description_free(f->desc);
    delete f;
    graphics_count(-1);
}

// A null font or text measures 0 by 0, but an empty text still has the height of one line. No
// width is set on the layout, so nothing wraps.
VN_EXPORT void jfont_text_measure(vn_font *f, const char *text, double *width, double *height) {
    double w = 0, h = 0;
    if (f && text) {
        PangoLayout *l = line_layout(f->desc, text);
        logical_size(l, &w, &h);
        g_object_unref(l);
    }
    if (width) *width = w;
    if (height) *height = h;
}

// [SECTION] Text layouts

VN_EXPORT vn_textlayout *jtextlayout_create(void) {
    if (!graphics_take()) return nullptr;
    auto *t = new (std::nothrow) vn_textlayout;
    if (t) graphics_count(1);
    return t;
}

// The context is ignored, so the layout can be drawn on any other. The colour is copied, and a
// null one means no background.
VN_EXPORT vn_textlayout *jtextlayout_withbgcolor(vn_graphics *, const vn_rgba *bg) {
    vn_textlayout *t = jtextlayout_create();
    if (t && bg) {
        t->has_bg = true;
        t->bg = *bg;
    }
    return t;
}

VN_EXPORT void jtextlayout_destroy(vn_textlayout *t) {
    if (!t) return;
    if (t->desc) pango_font_description_free(t->desc);
    delete t;
    graphics_count(-1);
}

VN_EXPORT void jtextlayout_settextcolor(vn_textlayout *t, const vn_rgba *c) {
    if (t && c) t->color = *c;
}

// Keeps copies of the text and of the font's description, so the caller may free both before
// drawing. The colours are left as they were.
VN_EXPORT void jtextlayout_set(vn_textlayout *t, const char *text, vn_font *f, double x, double y,
                               double width, double height, long justification, long flags) {
    if (!t) return;
    t->text = text ? text : "";
    if (t->desc) pango_font_description_free(t->desc);
    t->desc = f ? pango_font_description_copy(f->desc) : nullptr;
    t->rect = vn_rect{x, y, width, height};
    t->justification = justification;
    t->flags = flags;
}

VN_EXPORT void jtextlayout_draw(vn_textlayout *t, vn_graphics *g) {
    if (!t || !g) return;
    // Must come before any drawing: a surface still marked as uncleared would be zeroed by a later
    // settle, and the text with it.
    graphics_settle(g);
    cairo_t *cr = g->cr;
    const vn_rect &r = t->rect;
    cairo_save(cr);
    // cairo_save does not cover the path, so one left by the caller would be filled with the
    // background and widen the clip below. It is dropped for good.
    cairo_new_path(cr);
    if (t->has_bg) {
        cairo_set_source_rgba(cr, t->bg.red, t->bg.green, t->bg.blue, t->bg.alpha);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        cairo_fill(cr);
    }
    if (!t->text.empty()) {
        // Made only when the layout was set without a font, and freed below only then.
        PangoFontDescription *fallback = t->desc ? nullptr : describe(kSystemFont, 0, 0, 12);
        PangoLayout *l = line_layout(t->desc ? t->desc : fallback, t->text.c_str());
        if (!(t->flags & VN_TEXTLAYOUT_NOWRAP)) {
            // Pango reads a negative width as no wrapping, and a value too large for int cannot be
            // converted, hence the clamp. A width of 100 becomes 102400.
            pango_layout_set_width(l, (int)std::clamp(r.width * PANGO_SCALE, 0.0, 1e9));
            pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
            // Right is tested before centre, so it wins when both bits are set; bottom wins over
            // vertical centre in the same way.
            pango_layout_set_alignment(l, t->justification & VN_TEXT_JUSTIFY_RIGHT    ? PANGO_ALIGN_RIGHT
                                          : t->justification & VN_TEXT_JUSTIFY_HCENTER ? PANGO_ALIGN_CENTER
                                                                                       : PANGO_ALIGN_LEFT);
        }
        double w, h;
        // Measured after the width is set, because wrapping changes the height that the vertical
        // placement needs.
        logical_size(l, &w, &h);
        double x = r.x, y = r.y;
        // Without a set width Pango has nothing to align a single line against, so x is worked out
        // here. In a rectangle at 10, 100 wide, a text 40 wide starts at 70 for right and 40 for
        // centre; one 140 wide starts at -30 for right and loses its beginning to the clip.
        if (t->flags & VN_TEXTLAYOUT_NOWRAP) {
            if (t->justification & VN_TEXT_JUSTIFY_RIGHT) x = r.x + r.width - w;
            else if (t->justification & VN_TEXT_JUSTIFY_HCENTER) x = r.x + (r.width - w) / 2;
        }
        if (t->justification & VN_TEXT_JUSTIFY_BOTTOM) y = r.y + r.height - h;
        else if (t->justification & VN_TEXT_JUSTIFY_VCENTER) y = r.y + (r.height - h) / 2;
        // The clip cuts text that overflows the rectangle, and the final restore lifts it again.
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        cairo_clip(cr);
        cairo_set_source_rgba(cr, t->color.red, t->color.green, t->color.blue, t->color.alpha);
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout(cr, l);
        g_object_unref(l);
        if (fallback) pango_font_description_free(fallback);
    }
    cairo_restore(cr);
}

}  // extern "C"
