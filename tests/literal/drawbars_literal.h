// drawbars_literal.h: the reference picture of the view's shadows and points, for tests, fuzz
// harnesses and benchmarks; not in the shipped module.
#pragma once

#include "view/paint.h"

// The same as grafel_drawbars with one fill (two with a shadow) for every element, width 0 or
// not: the picture that grafel_drawbars must give pixel for pixel.
void grafel_drawbars_literal(grafel *x, vn_graphics *g, const vn_rgba *pointcolor,
                             const grafel_paintframe &p);
