// drawbars_literal.cpp: the view's bars drawn by the reference walk, one by one.
#include "tests/literal/drawbars_literal.h"

#include "view/drawbars.h"

void grafel_drawbars_literal(grafel *x, vn_graphics *g, const vn_rgba *pointcolor,
                             const grafel_paintframe &p) {
    viewpaint::drawbars_with([](auto &&...a) { paintbars_literal(a...); }, false, x, g, pointcolor, p,
                             false);
}
