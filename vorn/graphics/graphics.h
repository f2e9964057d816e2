// graphics.h: the host's side of the graphics calls of host/vn_graphics.h, for the rest of the
// host (painting boxes, pictures of patchers, the windowed front end). Here the cairo and
// Pango types show; modules never see this file.
#pragma once

#include "host/vn.h"

#include <cairo.h>

#include <string>

namespace vorn {

// [SECTION] The cairo objects behind the opaque types (null for null)
cairo_t *graphics_cairo(vn_graphics *g);
cairo_surface_t *surface_cairo(vn_surface *s);
// A new image surface's pixels are cleared only once something draws on them or reads them
// (an opaque fill of them all first makes that unnecessary); these clear them now if they are
// not yet: the surface, or the one a context draws on.
void surface_settle(cairo_surface_t *s);
void graphics_settle(vn_graphics *g);

// Graphics objects (contexts, surfaces, patterns, fonts, layouts) made and not yet destroyed;
// tests compare it before and after to find leaks.
long graphics_live_objects();

// [SECTION] Painting boxes
// Calls the box's "paint" method with the view, drawing into cr with the origin moved to the
// top left of `rect` and clipped to it; patcherview_get_jgraphics(view) answers that context
// during the call. cr's state is the same afterwards. False when the box has no "paint"
// method or memory runs out (nothing drawn).
bool box_paint(vn_object *box, vn_object *view, cairo_t *cr, const vn_rect &rect);

// [SECTION] Text for the host's own drawing
// Draws one line of text in the system font at `size` pixels in colour c, starting at x and
// centred vertically on the band from top to top + height. Answers the logical width drawn.
double draw_text(cairo_t *cr, const std::string &text, double size, double x, double top, double height,
                 const vn_rgba &c);
// The width draw_text would answer for the text, drawing nothing.
double text_width(const std::string &text, double size);
// Fills the rectangle with colour c.
void fill_rect(cairo_t *cr, const vn_rgba &c, double x, double y, double w, double h);

// [SECTION] Pictures
// Writes the surface as a PNG file, whole or not at all (a temporary beside it, renamed over
// it). False on failure, which the console reports with the file and the reason.
bool write_png(cairo_surface_t *s, const std::string &file);
// A cairo write function that appends what cairo writes to the std::string at `closure`.
cairo_status_t append_to_string(void *closure, const unsigned char *data, unsigned int length);
// The bytes of an image surface of that size, as cairo lays it out.
long long picture_bytes(long width, long height);
// Counts a picture's bytes against the memory limit; false, after a console error naming its
// size (and the file it was for, when not null), when they would pass it. The caller gives
// them back with mem_give_bytes once the picture is gone.
bool picture_take(long long bytes, long width, long height, const char *file);

}  // namespace vorn
