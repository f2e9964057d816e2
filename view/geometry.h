// geometry.h: where table indexes and values lie in a view and back, the zoom and the scroll
// offsets, and the part of the table that the zoomed window shows. Painting and the pointer
// handlers go through these, so that a value drawn with the mouse lands where it is painted.
#pragma once

#include "view/grafel.h"

#include <cstdint>

// The quantities every mapping uses, asked afresh for each paint or event: the box's width
// and height in the patcher view, and the table's size, range and signed flag. The range and
// the size are taken as at least 1 and a box side as at least 0, so that no store and no box
// can make a mapping divide by zero or produce a number that is not one.
struct grafel_frame {
    double w, h;
    int32_t n;      // table size
    int32_t r;      // table range
    bool issigned;
    double span() const { return issigned ? 2.0 * r : double(r); }
    double base() const { return issigned ? double(r) : 0.0; }
};
grafel_frame grafel_frame_make(double w, double h, const tabledata *store);
// The view's frame in a patcher view (the box's rectangle there).
grafel_frame grafel_frame_of(grafel *x, vn_object *patcherview);

// A double as an int32, truncated toward zero, saturating at the ends and NaN as 0.

// [SECTION] index and x, value and y (view coordinates)
int32_t grafel_x_to_index(const grafel_frame &f, double x);  // 0 .. n - 1
double grafel_index_to_x(const grafel_frame &f, double i);   // left edge, unrounded
int32_t grafel_y_to_value(const grafel_frame &f, double y);  // 0 .. r - 1, or -r .. +r signed
double grafel_value_to_y(const grafel_frame &f, double v);   // unrounded

// Element i on whole view units: its left edge and its width before any gap.
double grafel_element_left(const grafel_frame &f, double i);
double grafel_element_width(const grafel_frame &f, double i);

// [SECTION] the view transform
// Sets g's matrix to the zoom and scroll of the view in that patcher view.
void grafel_applytransform(grafel *x, vn_object *patcherview, vn_graphics *g);
// The same from a frame already asked for.
void grafel_applytransform_frame(const grafel *x, const grafel_frame &f, vn_graphics *g);
// The same for a layer whose top left is the box's pixel (left, top), where a layer holds only
// the part of the box that shows.
void grafel_applytransform_at(const grafel *x, const grafel_frame &f, vn_graphics *g, double left,
                              double top);
// A pointer position in the box's pixels as view coordinates, through mapcontext.
void grafel_pointer_to_view(grafel *x, const grafel_frame &f, double *px, double *py);

// [SECTION] the visible window
int32_t grafel_firstvisible(const grafel *x, const grafel_frame &f);
int32_t grafel_lastvisible(const grafel *x, const grafel_frame &f);
// Lowest and highest value the zoomed window shows.
void grafel_valuewindow(const grafel *x, const grafel_frame &f, int32_t *lo, int32_t *hi);

// [SECTION] zoom and scrolling
// "zoom_in", "zoom_out", "zoom_x_in", "zoom_x_out", "zoom_y_in", "zoom_y_out"; the arguments
// are not looked at. Then redraws.
void grafel_zoom(grafel *x, vn_symbol *sel, long argc, vn_atom *argv);
// Two numbers set the offsets as they are; any other count resets them. Then redraws.
void grafel_offset(grafel *x, vn_symbol *sel, long argc, vn_atom *argv);
// Moves the offsets by fractions of the box within their limits; the caller redraws.
void grafel_scroll(grafel *x, double dx, double dy);
// Moves the zoomed table by dx, dy of the box's pixels (in frame f), as far as the offsets'
// limits let it: what lay under a point of the box then lies under the point dx, dy from it,
// at every zoom. The hand and "scroll" move it so; the caller redraws.
void grafel_scroll_pixels(grafel *x, const grafel_frame &f, double dx, double dy);
// "scroll DX DY": moves the zoomed view as a hand drag by DX, DY pixels of the box moves it
// (the host sends it for the wheel). Scrolls with no other zoom change between them are one
// step for "zoomback", as one hand drag is. Then redraws.
void grafel_scrollby(grafel *x, vn_symbol *sel, long argc, vn_atom *argv);
// The step of a zoom message about the point px, py of the box (its pixels, in frame f): the
// table under that point stays there, within the offsets' limits. Then redraws.
void grafel_zoom_about(grafel *x, vn_symbol *sel, const grafel_frame &f, double px, double py);
// 1 while either axis is zoomed in.
long grafel_canzoomout(grafel *x);

// [SECTION] zooming back
// Every zoom change that the zoom messages, their keys, the hand and the zoom commands make
// pushes the zoom as it was on the view's stack (GRAFEL_ZOOM_BACK deep, the oldest dropped);
// "zoomback" takes the last one off. The stack is not saved.
grafel_zoomstate grafel_zoomstate_of(const grafel *x);
// Pushes `before` when the zoom or an offset is no longer what it was. [main]
void grafel_zoom_pushed(grafel *x, const grafel_zoomstate &before);
// "zoomselection": the selected run fills the view's width from its left edge (zoomx the size
// over the run's length, offsetx minus its start over the size, through the axis's clamp).
// "zoomfit": zoom 1 on both axes. "zoomback": the zoom before the last change. Then redraw.
void grafel_zoomselection(grafel *x);
void grafel_zoomfit(grafel *x);
void grafel_zoomback(grafel *x);
// 1 while the stack holds a zoom to go back to.
long grafel_canzoomback(grafel *x);
