// records.h: the records behind the opaque graphics types, shared by the files of
// vorn/graphics. Each creation counts one allocation of the host allocator (so failure
// injection reaches it) and one live graphics object.
#pragma once

#include "vorn/graphics/graphics.h"
#include "vorn/runtime/internal.h"

#include <pango/pangocairo.h>

#include <new>
#include <string>

struct vn_graphics {
    cairo_t *cr = nullptr;   // one reference of our own
    cairo_matrix_t base{};   // the matrix it was made with: what identity means for it
    int depth = 0;           // saves not yet restored
    bool borrowed = false;   // a paint context: the host destroys it, the module cannot
};
struct vn_surface {
    cairo_surface_t *s = nullptr;
    long width = 0, height = 0;  // in pixels; a surface of shapes has no image to ask
    long long bytes = 0;  // its pixels, counted against the memory limit
};
struct vn_pattern {
    cairo_pattern_t *p = nullptr;
};
struct vn_font {
    PangoFontDescription *desc = nullptr;
};
struct vn_textlayout {
    std::string text;
    PangoFontDescription *desc = nullptr;  // a copy of the font's; null until set
    bool has_bg = false;
    vn_rgba bg{0, 0, 0, 0};
    vn_rgba color{0, 0, 0, 1};
    vn_rect rect{0, 0, 0, 0};
    long justification = VN_TEXT_JUSTIFY_LEFT;
    long flags = 0;
};

namespace vorn {

// cairo's own limit on the side of an image surface.
constexpr long kMaxSurfaceSide = 32767;

// One allocation attempt of the host allocator; false when failure injection says it fails.
bool graphics_take();
// Adds to the count of live graphics objects.
void graphics_count(long delta);
// A context record around cr (which keeps its own reference); null when memory runs out.
vn_graphics *graphics_wrap(cairo_t *cr, bool borrowed);
// Frees a record made by graphics_wrap, whether borrowed or not.
void graphics_unwrap(vn_graphics *g);
// The box whose "paint" runs now (the innermost); null outside a paint.
vn_object *painting_box();

}  // namespace vorn
