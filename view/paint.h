// paint.h: the steps of the view's paint, each drawing into a context that the paint made and
// owns. Every step takes the paint's frame, computed once per paint.
#pragma once

#include "view/geometry.h"
#include "view/grafel.h"

// The part of the box that a paint's layers hold where only part of it shows in its window or
// picture (cut), in whole pixels of the box; else the layers are of the box's whole size.
struct grafel_paintpart {
    bool cut = false;
    double x = 0, y = 0, w = 0, h = 0;
};

// What the steps of one paint read: the box's size and the table's, with the width of an
// element and the height of a value point in view units, and the layer that the steps draw on.
struct grafel_paintframe {
    grafel_frame f;
    double barw;  // (w + 1) / n
    double ph;    // h / r, half that for a signed table
    grafel_paintpart part{};
    // The layer's size in pixels, and its top left in the box's pixels.
    double sw() const { return part.cut ? part.w : f.w; }
    double sh() const { return part.cut ? part.h : f.h; }
    double ox() const { return part.cut ? part.x : 0.0; }
    double oy() const { return part.cut ? part.y : 0.0; }
    // The same with barw and ph at least 1, as the points, the marker and the preview use them.
    grafel_paintframe limited() const;
};
// The paint frame of f, barw and ph without their lower limit.
grafel_paintframe grafel_paintframe_make(const grafel_frame &f);

// The zero line of a signed table, through the middle of the band of value 0, while value 0
// can be in the visible value window; ph as the paint computed it, before its lower limit.
void grafel_drawzeroline(grafel *x, vn_graphics *g, const grafel_paintframe &p);
// Shadows and points of the visible elements and the element before the first, in index
// order; the elements whose rounded width is 0 are left out, as they show nothing.
void grafel_drawbars(grafel *x, vn_graphics *g, const vn_rgba *pointcolor,
                     const grafel_paintframe &p);
// A vertical gradient from the point colour to its blend with the background over y to
// y + height: the point colour at the top with orientation 1, at the bottom with 0. Null when
// memory runs out. The caller owns the pattern and frees it with jgraphics_pattern_destroy.
vn_pattern *grafel_shadowpattern(grafel *x, double y, double height, int orientation);
// Where the pencil would write, for the pencil and line tools while the pointer hovers and
// the button is up; in the context's source colour.
void grafel_drawhover(grafel *x, vn_graphics *g, const grafel_paintframe &p);
// The selection band over the full height, at half the alpha of the selection colour.
void grafel_drawselection(grafel *x, vn_graphics *g, const grafel_paintframe &p);
// From the middle of the anchor element's point to the pointer, for the line tool and for
// the pencil with its preview; in the context's source colour.
void grafel_drawpreview(grafel *x, vn_graphics *g, const grafel_paintframe &p);
// The position hint in the top left corner, at a size from the box's height alone, on the
// background colour bg.
void grafel_drawhint(grafel *x, vn_graphics *g, const grafel_paintframe &p, const vn_rgba *bg);
// The field of a number being typed into the view, in the hint's corner: the characters and
// a caret in the text colour, framed, on the background colour bg. Notes where it lies, for
// the pointer.
void grafel_drawentry(grafel *x, vn_graphics *g, const grafel_paintframe &p, const vn_rgba *bg);
