// A view of which only part shows in its window or picture is painted on layers of that part
// alone, and what shows is, pixel for pixel, the same part of the view painted whole: unzoomed
// and zoomed, with and without shadows, signed, the envelope, cut by every edge.
#include "tests/view/paint_fixture.h"

#include "vorn/runtime/runtime.h"

#include <array>
#include <random>
#include <string>

namespace {

using painttest::grafel_args;
using testpic::Picture;
using viewtest::View;

// The view painted onto a transparent picture of width by height with the box's top left at
// (left, top) of it.
Picture paint_at(const View &v, int width, int height, double left, double top) {
    vn_rect r{};
    jbox_get_rect_for_view(v.obj(), viewtest::patcherview(), &r);
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t *cr = cairo_create(s);
    EXPECT_TRUE(vorn::box_paint(v.obj(), viewtest::patcherview(), cr, vn_rect{left, top, r.width, r.height}));
    cairo_destroy(cr);
    Picture p = testpic::picture_of(s);
    cairo_surface_destroy(s);
    return p;
}

struct Case {
    const char *what;
    int w, h;
    std::string attrs;
    double zoomx, zoomy, offsetx, offsety;
    // The window: its size, and where the box's top left lies in it.
    int ww, wh;
    double left, top;
    // Through a zoom that is no whole number, a gradient is sampled through a matrix that also
    // holds the layer's place, and may round one step the other way.
    int tolerance = 0;
    // The line tool's preview from the first element, its value the top, to a pointer near
    // the bottom right corner.
    bool preview = false;
};

// The host's rasterizer samples a slanted edge in rows of 1/15 pixel, starting them where the
// edge enters the surface: where a window cuts the preview line, the pixels it covers may
// differ by one row of samples from the whole picture, as the host's own redraw of that
// window under a clip would give them.
constexpr int kSlantedEdge = 255 / 15;

TEST(PaintPart, WhatShowsIsThatPartOfTheWholePicture) {
    const Case kCases[] = {
        {"points, cut left and top", 300, 200, "@size 1000 @range 128", 1, 1, 0, 0, 120, 90, -75, -40},
        {"shadows, cut right and bottom", 300, 200, "@size 1000 @range 128 @shadowalpha 0.6", 1, 1, 0, 0, 150, 100, 50, 40},
        {"shadows, inside on all sides", 512, 400, "@size 333 @range 1000 @shadowalpha 0.5", 1, 1, 0, 0, 100, 77, -201, -150},
        {"signed shadows", 400, 300, "@size 5000 @range 300 @signed 1 @shadowalpha 0.8", 1, 1, 0, 0, 130, 140, -111, -80},
        {"envelope", 400, 300, "@size 100000 @range 500 @envelope 1 @shadowalpha 0.4", 1, 1, 0, 0, 170, 90, -50, -190},
        {"envelope without shadows", 400, 300, "@size 100000 @range 500 @envelope 1", 1, 1, 0, 0, 90, 170, -300, -3},
        {"zoomed by whole numbers", 256, 256, "@size 2000 @range 1000 @shadowalpha 0.5", 2, 3, 0.25, 0.5, 100, 100, -60, -80},
        {"zoomed", 300, 200, "@size 700 @range 128 @shadowalpha 0.7 @signed 1", 1.44, 1.2, 0.3, 0.6, 111, 97, -150, -50, 2},
        {"a fractional place", 300, 200, "@size 1000 @range 128 @shadowalpha 0.6", 1, 1, 0, 0, 120, 90, -75.5, -40.25},
        {"the preview line, cut left and right", 300, 200, "@size 2 @range 128 @signed 1 @shadowalpha 0.6", 1, 1, 0, 0, 120, 90, -75, -40, 0, true},
        {"the preview line, zoomed", 300, 200, "@size 50 @range 128 @shadowalpha 0.6", 1.44, 1.2, 0.3, 0.6, 111, 97, -150, -50, 2, true},
    };
    std::mt19937_64 rng(35);
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        View v(grafel_args(c.w, c.h, c.attrs));
        grafel *x = v.x();
        std::uniform_int_distribution<int32_t> value(-x->t.store->range / 2, x->t.store->range);
        for (int32_t i = 0; i < v.store()->size; ++i) v.store()->values[i] = value(rng);
        // Colours of partial alpha, where a different way of filling would round differently.
        const vn_rgba point{0.2, 0.5, 0.7, 0.6}, bg{0.9, 0.8, 0.3, 0.7};
        object_attr_setjrgba(v.obj(), gensym("pointcolor"), &point);
        object_attr_setjrgba(v.obj(), gensym("bgcolor"), &bg);
        x->zoomx = c.zoomx;
        x->zoomy = c.zoomy;
        x->offsetx = c.offsetx * (1 / c.zoomx - 1);
        x->offsety = c.offsety * (1 / c.zoomy - 1);
        if (c.preview) {
            v.store()->values[0] = x->t.store->range;
            x->tool = GRAFEL_TOOL_LINE;
            x->hover = 1;
            x->buttondown = 1;  // no marker under the pointer
            x->lastindex = 0;
            x->lastx = c.w - 10;
            x->lasty = c.h - 10;
        }
        // The whole box placed as in the window, on a picture that holds it all.
        const int dx = static_cast<int>(std::floor(std::min(c.left, 0.0)));
        const int dy = static_cast<int>(std::floor(std::min(c.top, 0.0)));
        const Picture whole = paint_at(v, c.w + c.ww, c.h + c.wh, c.left - dx, c.top - dy);
        const Picture part = paint_at(v, c.ww, c.wh, c.left, c.top);
        // The pixels of the preview line: those the pictures without it differ in.
        x->hover = 0;
        const Picture whole_bare = paint_at(v, c.w + c.ww, c.h + c.wh, c.left - dx, c.top - dy);
        const Picture part_bare = paint_at(v, c.ww, c.wh, c.left, c.top);
        int differ = 0, shown = 0, line = 0;
        for (int y = 0; y < c.wh; ++y) {
            for (int px = 0; px < c.ww; ++px) {
                const testpic::Rgba8 &a = part.at(px, y), &b = whole.at(px - dx, y - dy);
                const bool on_line = !(a == part_bare.at(px, y)) || !(b == whole_bare.at(px - dx, y - dy));
                line += on_line;
                const int tolerance = on_line ? std::max(c.tolerance, kSlantedEdge) : c.tolerance;
                const bool same = tolerance ? testpic::channel_difference(a, b) <= tolerance : a == b;
                if (!same && differ < 5) ADD_FAILURE() << px << ", " << y << ": " << a << " against " << b;
                differ += !same;
                shown += a.a != 0;
            }
        }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(shown, 0);
        EXPECT_EQ(line > 0, c.preview);
    }
}

// A line of the Lines style from a value far below the view (tens of millions of pixels out)
// up to one inside it runs nearly upright; cut where it leaves the reach, it lands in the
// window's last row where the whole picture has it, not a pixel aside.
TEST(PaintPart, ASteepLineFromFarOutsideLandsWhereTheWholePictureHasIt) {
    View v(grafel_args(10.5, 95, "@size 5 @range 2257 @signed 1 @drawstyle 2"));
    const int32_t values[5] = {0, INT32_MIN, INT32_MIN, INT32_MIN, 35};
    for (int i = 0; i < 5; ++i) v.store()->values[i] = values[i];
    const Picture whole = paint_at(v, 11, 95, 0, 0);
    for (const auto &[ww, wh, left, top] : {std::array<int, 4>{5, 1, 4, 94}, {7, 1, 4, 94}, {6, 3, 5, 92}}) {
        SCOPED_TRACE(testing::Message() << ww << " by " << wh << " at " << left << ", " << top);
        const Picture part = paint_at(v, ww, wh, -left, -top);
        for (int y = 0; y < wh; ++y)
            for (int px = 0; px < ww && px + left < 11; ++px)
                EXPECT_LE(testpic::channel_difference(part.at(px, y), whole.at(px + left, y + top)), kSlantedEdge)
                    << px + left << ", " << y + top;
    }
}

}  // namespace
