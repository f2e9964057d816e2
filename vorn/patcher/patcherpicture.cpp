// patcherpicture.cpp: patchers and boxes drawn as a window shows them, and their pictures: PNG,
// SVG and PDF from the same drawing.
#include "vorn/patcher/patcherpicture.h"

#include "vorn/graphics/graphics.h"
#include "vorn/patcher/views.h"
#include "vorn/runtime/hostguards.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vorn {
namespace {

// The host's look of patchers; one place for every colour and size of it.
constexpr vn_rgba kCanvas{0.87, 0.87, 0.87, 1};    // the patcher's background
constexpr vn_rgba kBoxFill{0.97, 0.97, 0.97, 1};   // a text box
constexpr vn_rgba kFrame{0.3, 0.3, 0.3, 1};        // box frames and tabs
constexpr vn_rgba kText{0, 0, 0, 1};
constexpr vn_rgba kCord{0.2, 0.2, 0.2, 1};
constexpr double kTextSize = 12;   // pixels
constexpr double kTextInset = 4;   // from the box's left edge
constexpr double kTabWidth = 7, kTabHeight = 3;

void set_colour(cairo_t *cr, const vn_rgba &c) { cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha); }

// The left edge of tab i of n along a box of width w: the first at the left, the last at
// the right, the others spread evenly between.
double tab_x(long i, long n, double w) {
    if (n <= 1) return 0;
    return std::round((double)i * (w - kTabWidth) / (double)(n - 1));
}

// Inlet tabs along the top edge (from `first` on), outlet tabs along the bottom edge.
void draw_tabs(Box *b, cairo_t *cr, const vn_rect &r, long first) {
    long ins = object_inlet_count(b->inner), outs = object_outlet_count(b->inner);
    set_colour(cr, kFrame);
    for (long i = first; i < ins; ++i) cairo_rectangle(cr, r.x + tab_x(i, ins, r.width), r.y, kTabWidth, kTabHeight);
    for (long i = 0; i < outs; ++i)
        cairo_rectangle(cr, r.x + tab_x(i, outs, r.width), r.y + r.height - kTabHeight, kTabWidth, kTabHeight);
    cairo_fill(cr);
}

void draw_frame(cairo_t *cr, const vn_rect &r) {
    set_colour(cr, kFrame);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, r.x + 0.5, r.y + 0.5, std::max(0.0, r.width - 1), std::max(0.0, r.height - 1));
    cairo_stroke(cr);
}

void draw_text_box(Box *b, cairo_t *cr, const vn_rect &r) {
    set_colour(cr, kBoxFill);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_rectangle(cr, r.x + 1, r.y + 1, std::max(0.0, r.width - 2), std::max(0.0, r.height - 2));
    cairo_clip(cr);
    draw_text(cr, b->text, kTextSize, r.x + kTextInset, r.y, r.height, kText);
    cairo_restore(cr);
    draw_frame(cr, r);
    draw_tabs(b, cr, r, 0);
}

}  // namespace

double text_box_width(const std::string &text) {
    return std::ceil(text_width(text, kTextSize) + 2 * kTextInset);
}

namespace {

void draw_ui_box(Box *b, vn_object *view, cairo_t *cr, const vn_rect &r) {
    long flags = box_flags(b);
    long first = flags & VN_BOX_DRAWFIRSTIN ? 0 : 1;
    if (!(flags & VN_BOX_DRAWINLAST)) draw_tabs(b, cr, r, first);
    box_paint(b->inner, view, cr, r);
    if (!(flags & VN_BOX_NOFRAME)) draw_frame(cr, r);
    if (flags & VN_BOX_DRAWINLAST) draw_tabs(b, cr, r, first);
}

// Cords between boxes of the patcher, from the middle of an outlet tab to the middle of an
// inlet tab; cords to objects outside it (the printers of watch) are not shown.
void draw_cords(Patcher *p, vn_object *view, cairo_t *cr) {
    set_colour(cr, kCord);
    cairo_set_line_width(cr, 1);
    for (auto &src : p->boxes) {
        vn_rect a = box_rect_for_view(src.get(), view);
        long outs = object_outlet_count(src->inner);
        for (const Cord &c : object_cords(src->inner)) {
            Box *dst = box_of_object(c.dst);
            if (!dst || dst->patcher != p) continue;
            vn_rect d = box_rect_for_view(dst, view);
            long ins = object_inlet_count(dst->inner);
            cairo_move_to(cr, a.x + tab_x(c.outlet, outs, a.width) + kTabWidth / 2, a.y + a.height);
            cairo_line_to(cr, d.x + tab_x(c.inlet, ins, d.width) + kTabWidth / 2, d.y);
        }
    }
    cairo_stroke(cr);
}

constexpr double kMaxSide = 32767;  // the most pixels a side that an image surface holds

int pixels(double v) { return (int)std::clamp(std::trunc(v), 1.0, kMaxSide); }

// The pixels of a picture of r's size; false after reporting a size no picture can have, so
// that a picture is never cut silently to the largest one.
bool picture_pixels(const vn_rect &r, const std::string &file, int *width, int *height) {
    if (!(r.width <= kMaxSide && r.height <= kMaxSide)) {
        console_error("could not write \"%s\": %g by %g pixels is more than a picture holds (%g a side)",
                      file.c_str(), r.width, r.height, kMaxSide);
        return false;
    }
    *width = pixels(r.width);
    *height = pixels(r.height);
    return true;
}

vn_rect view_rect(Patcher *p, vn_object *view) {
    vn_rect r = p->rect;
    if (view) patcherview_get_rect(view, &r);
    return r;
}

// The form of a picture, by its name's extension (in any case): a PNG for .png, a vector
// picture for .svg and .pdf; none for any other name, which would hold a PNG its own programs
// cannot open (x.jpg).
enum class PictureForm { none, png, svg, pdf };
PictureForm picture_form(const std::string &file) {
    auto ends_with = [&](const char *ext) {
        const size_t n = std::strlen(ext);
        return file.size() >= n && strncasecmp(file.c_str() + file.size() - n, ext, n) == 0;
    };
    if (ends_with(".png")) return PictureForm::png;
    if (ends_with(".svg")) return PictureForm::svg;
    if (ends_with(".pdf")) return PictureForm::pdf;
    return PictureForm::none;
}

bool surface_ok(cairo_surface_t *s, const std::string &file) {
    if (cairo_status_t st = cairo_surface_status(s); st != CAIRO_STATUS_SUCCESS) {
        console_error("could not write \"%s\": %s", file.c_str(), cairo_status_to_string(st));
        return false;
    }
    return true;
}

// A picture of w by h pixels drawn by `draw`, written whole or not at all: pixels into a PNG,
// or the same drawing kept as shapes in an SVG or PDF (a pixel is a unit of the picture).
// What a picture's surface holds against the memory limit, given back as it goes.
struct PictureBytes {
    long long bytes = 0;
    bool taken = false;
    PictureBytes(int w, int h, const std::string &file)
        : bytes(picture_bytes(w, h)), taken(picture_take(bytes, w, h, file.c_str())) {}
    ~PictureBytes() {
        if (taken) mem_give_bytes(bytes);
    }
    PictureBytes(const PictureBytes &) = delete;
    PictureBytes &operator=(const PictureBytes &) = delete;
};

template <class Draw>
bool write_picture(const std::string &file, int w, int h, Draw &&draw) {
    const PictureForm form = picture_form(file);
    if (form == PictureForm::none) {
        console_error("could not write \"%s\": a picture's name ends in .png, .svg or .pdf", file.c_str());
        return false;
    }
    if (form == PictureForm::png) {
        PictureBytes held(w, h, file);
        if (!held.taken) return false;
        SurfaceGuard s{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)};
        {
            CairoGuard cr{cairo_create(s.get())};
            draw(cr.get());
        }
        return surface_ok(s.get(), file) && write_png(s.get(), file);
    }
    std::string data;
    SurfaceGuard s{form == PictureForm::svg
                       ? cairo_svg_surface_create_for_stream(append_to_string, &data, w, h)
                       : cairo_pdf_surface_create_for_stream(append_to_string, &data, w, h)};
    if (form == PictureForm::svg) cairo_svg_surface_set_document_unit(s.get(), CAIRO_SVG_UNIT_PX);
    {
        CairoGuard cr{cairo_create(s.get())};
        draw(cr.get());
    }
    cairo_surface_finish(s.get());  // the last of the document reaches `data` here
    bool ok = surface_ok(s.get(), file);
    return ok && write_file_atomic(file, data);
}

}  // namespace

void box_draw(Box *b, vn_object *view, cairo_t *cr, const vn_rect &r) {
    cairo_save(cr);
    if (box_is_ui(b)) draw_ui_box(b, view, cr, r);
    else draw_text_box(b, cr, r);
    cairo_restore(cr);
}

void patcher_picture_size(Patcher *p, vn_object *view, int *width, int *height) {
    vn_rect r = view_rect(p, view);
    *width = pixels(r.width);
    *height = pixels(r.height);
}

void patcher_draw(Patcher *p, vn_object *view, cairo_t *cr) {
    cairo_save(cr);
    set_colour(cr, kCanvas);
    cairo_paint(cr);
    draw_cords(p, view, cr);
    for (auto &b : p->boxes) box_draw(b.get(), view, cr, box_rect_for_view(b.get(), view));
    cairo_restore(cr);
}

bool box_render_picture(Box *b, vn_object *view, const std::string &file) {
    vn_rect r = box_rect_for_view(b, view);
    int w, h;
    if (!picture_pixels(r, file, &w, &h)) return false;
    return write_picture(file, w, h, [&](cairo_t *cr) {
        // A UI box alone is its own paint, without the frame and tabs a window adds around it.
        if (box_is_ui(b)) box_paint(b->inner, view, cr, vn_rect{0, 0, r.width, r.height});
        else box_draw(b, view, cr, vn_rect{0, 0, r.width, r.height});
    });
}

bool patcher_snapshot_picture(Patcher *p, vn_object *view, const std::string &file) {
    int w, h;
    if (!picture_pixels(view_rect(p, view), file, &w, &h)) return false;
    return write_picture(file, w, h, [&](cairo_t *cr) { patcher_draw(p, view, cr); });
}

}  // namespace vorn
