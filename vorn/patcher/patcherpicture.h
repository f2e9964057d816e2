// patcherpicture.h: patchers and boxes drawn as a window shows them. The headless pictures
// (render, snapshot) and the windowed front end draw through these same functions, so a
// picture taken without a display has the pixels a window would show.
#pragma once

#include "vorn/patcher/patcher.h"

#include <cairo.h>

#include <string>

namespace vorn {

// Draws the box into cr at r (its rectangle in the view, in cr's units): a UI box by its
// "paint" method with the view, then its frame and tabs as its flags ask; any other box as
// its text in a frame with its inlet and outlet tabs.
void box_draw(Box *b, vn_object *view, cairo_t *cr, const vn_rect &r);
// The width a text box needs to show its whole text in its frame, in pixels.
double text_box_width(const std::string &text);
// Draws the whole patcher as its view shows it, from the top left of cr: the background,
// the patch cords, then every box in creation order (back to front).
void patcher_draw(Patcher *p, vn_object *view, cairo_t *cr);
// The size in pixels of the picture of the patcher's view.
void patcher_picture_size(Patcher *p, vn_object *view, int *width, int *height);

// The box alone, in a transparent picture of its size in the view (a UI box by its paint
// only, a text box as box_draw draws it); written to `file` whole or not at all. The name's
// extension gives the form: .svg and .pdf keep the drawing as shapes (what a box draws on a
// surface made like its target stays shapes too), .png is pixels; any other name is refused.
// False after the console reported why.
bool box_render_picture(Box *b, vn_object *view, const std::string &file);
// The patcher as its view shows it, in a picture of the view's size, in the same forms.
bool patcher_snapshot_picture(Patcher *p, vn_object *view, const std::string &file);

}  // namespace vorn
