// paint_fixture.h: what the painting tests share: a view typed at a size, its values written in
// place, and the picture that its paint gives.
#pragma once

#include "tests/support/picture.h"
#include "tests/view/support.h"
#include "view/paint.h"
#include "vorn/graphics/graphics.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace painttest {

// A view of width by height typed with more attribute arguments ("@size 3 @range 128").
inline std::string grafel_args(double width, double height, const std::string &more) {
    return "@patching_rect 0 0 " + std::to_string(width) + " " + std::to_string(height) + " " + more;
}

// Writes the values in place, from index 0, as a mouse stroke leaves them.
inline void put(const viewtest::View &v, const std::vector<int32_t> &values) {
    tabledata *s = v.store();
    for (size_t i = 0; i < values.size() && i < static_cast<size_t>(s->size); ++i)
        s->values[i] = values[i];
}

// The box painted by the host onto a transparent picture of its size; `whole` expects the host
// to have had what the paint needed.
inline testpic::Picture paint(const viewtest::View &v, bool whole = true) {
    vn_rect r{};
    jbox_get_rect_for_view(v.obj(), viewtest::patcherview(), &r);
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(r.width),
                                                    static_cast<int>(r.height));
    cairo_t *cr = cairo_create(s);
    bool painted = vorn::box_paint(v.obj(), viewtest::patcherview(), cr, vn_rect{0, 0, r.width, r.height});
    if (whole) {
        EXPECT_TRUE(painted);
    }
    cairo_destroy(cr);
    testpic::Picture p = testpic::picture_of(s);
    cairo_surface_destroy(s);
    return p;
}

}  // namespace painttest
