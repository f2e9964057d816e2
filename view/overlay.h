// overlay.h: other tables drawn in a view under its own (the `overlay` attribute): each named
// table as a line in a colour of its own, on the view's range, zoom and scroll, across the
// view's width whatever its size. A view holds the store of each name that has one, and a
// change to it redraws the view as a change to its own table does; the mouse and the keys
// edit only the view's own table.
#pragma once

#include "view/paint.h"

// The colours of the overlaid tables, in the order they are named.
extern const vn_rgba kGrafelOverlayColours[GRAFEL_OVERLAYS];

// The attribute: up to GRAFEL_OVERLAYS table names (none: no overlay).
vn_err grafel_setoverlay(grafel *x, vn_object *attr, long argc, vn_atom *argv);
vn_err grafel_getoverlay(grafel *x, vn_object *attr, long *argc, vn_atom **argv);
// Holds the store of each name that has one by now.
void grafel_overlay_bind(grafel *x);
// Lets go of every store held.
void grafel_overlay_free(grafel *x);
// Whether the notification came from an overlaid store; its change redraws the view.
bool grafel_overlay_notify(grafel *x, vn_object *sender, vn_symbol *msg);
// The overlaid tables, on the paint's content layer, under the view's own.
void grafel_drawoverlay(grafel *x, vn_graphics *g, const grafel_paintframe &p);
