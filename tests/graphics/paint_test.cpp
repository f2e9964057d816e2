// The host's side of a paint: during a box's "paint" its patcher view answers a context whose
// origin is the box's top left and which is clipped to the box (its clip extents the part of
// the box that shows); outside the call, and for another view, it answers null; what the box
// leaves saved or transformed does not leak out.
#include "host/vn.h"
#include "tests/support/picture.h"
#include "vorn/graphics/graphics.h"

#include <gtest/gtest.h>

using namespace testpic;

namespace {

struct painter {
    vn_object ob;
};

struct Seen {
    vn_graphics *g = nullptr, *other = nullptr;
    double ux = 0, uy = 0;  // device (1, 2) in user space after identity and a scale of 2
    vn_rect clip{};         // the context's clip extents as the paint begins
};
Seen g_seen;
vn_object *g_other_view = nullptr;

// Fills far beyond the box, which the clip must stop; leaves a save and a scale behind.
void painter_paint(painter *, vn_object *view) {
    vn_graphics *g = patcherview_get_jgraphics(view);
    g_seen.g = g;
    jgraphics_clip_extents(g, &g_seen.clip.x, &g_seen.clip.y, &g_seen.clip.width, &g_seen.clip.height);
    g_seen.other = patcherview_get_jgraphics(g_other_view);
    const vn_rgba red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    jgraphics_set_source_jrgba(g, &red);
    jgraphics_rectangle_fill_fast(g, -50, -50, 500, 500);
    jgraphics_set_source_jrgba(g, &blue);
    jgraphics_rectangle_fill_fast(g, 0, 0, 1, 1);  // the box's own top left
    jgraphics_destroy(g);                           // borrowed: does nothing
    jgraphics_save(g);
    jgraphics_identity_matrix(g);
    jgraphics_scale(g, 2, 2);
    double x = 1, y = 2;
    jgraphics_device_to_user(g, &x, &y);
    g_seen.ux = x;
    g_seen.uy = y;
}

vn_class *painter_class() {
    static vn_class *c = [] {
        vn_class *k = class_new("graphics_painter",
                                reinterpret_cast<vn_method>(+[](vn_symbol *, long, vn_atom *) -> void * { return nullptr; }),
                                nullptr, sizeof(painter), nullptr, 0, VN_ARG_GIMME, VN_ARG_END);
        class_addmethod(k, reinterpret_cast<vn_method>(&painter_paint), "paint", VN_ARG_CANT, VN_ARG_END);
        return k;
    }();
    return c;
}

TEST(GraphicsPaint, TheViewAnswersAContextAtTheBoxClippedToItDuringThePaintOnly) {
    vn_object *box = object_alloc(painter_class());
    vn_object *view = object_alloc(painter_class()), *other = object_alloc(painter_class());
    ASSERT_TRUE(box && view && other);
    g_other_view = other;
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 30);
    cairo_t *cr = cairo_create(s);
    cairo_translate(cr, 1, 0);  // the caller's own transform stays as it was
    long live = vorn::graphics_live_objects();
    ASSERT_TRUE(vorn::box_paint(box, view, cr, vn_rect{10, 5, 8, 6}));
    EXPECT_NE(g_seen.g, nullptr);
    EXPECT_EQ(g_seen.other, nullptr);  // not the view being painted
    EXPECT_DOUBLE_EQ(g_seen.ux, 0.5);  // device space starts at the box, not the surface
    EXPECT_DOUBLE_EQ(g_seen.uy, 1.0);
    EXPECT_EQ(patcherview_get_jgraphics(view), nullptr);  // over once the paint returns
    EXPECT_EQ(vorn::graphics_live_objects(), live);

    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    EXPECT_EQ(m.x0, 1);
    EXPECT_EQ(m.xx, 1);
    Picture p = picture_of(s);
    const Rgba8 red{255, 0, 0, 255}, none{};
    EXPECT_TRUE(pixel_is(p, 11, 5, Rgba8{0, 0, 255, 255}));
    EXPECT_TRUE(rect_is(p, 12, 5, 7, 6, red));
    EXPECT_TRUE(rect_is(p, 11, 6, 8, 5, red));
    EXPECT_TRUE(rect_is(p, 0, 0, 40, 5, none));
    EXPECT_TRUE(rect_is(p, 0, 11, 40, 19, none));
    EXPECT_TRUE(rect_is(p, 0, 0, 11, 30, none));
    EXPECT_TRUE(rect_is(p, 19, 0, 21, 30, none));

    // The clip extents answer the part of the box that shows on the surface, in the box's own
    // units: the box whole, cut by an edge, or nothing.
    struct Case {
        vn_rect box, shown;
    } cases[] = {
        {{10, 5, 8, 6}, {0, 0, 8, 6}},        // within the surface
        {{35, 25, 10, 10}, {0, 0, 4, 5}},     // cut by the right and bottom edges
        {{-6, -3, 10, 10}, {5, 3, 5, 7}},     // cut by the left and top edges
        {{-2000, 2, 32767, 4}, {1999, 0, 40, 4}},  // a box far larger than the surface
        {{50, 50, 5, 5}, {0, 0, 0, 0}},       // wholly outside: nothing shows
    };
    for (const Case &c : cases) {
        g_seen.clip = vn_rect{-1, -1, -1, -1};
        ASSERT_TRUE(vorn::box_paint(box, view, cr, c.box));
        EXPECT_EQ(g_seen.clip.width, c.shown.width) << c.box.x;
        EXPECT_EQ(g_seen.clip.height, c.shown.height) << c.box.x;
        if (c.shown.width > 0) {
            EXPECT_EQ(g_seen.clip.x, c.shown.x) << c.box.x;
            EXPECT_EQ(g_seen.clip.y, c.shown.y) << c.box.x;
        }
    }
    double x = 1, y = 1, w = 1, h = 1;
    jgraphics_clip_extents(nullptr, &x, &y, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);

    // A box without "paint" is not painted.
    vn_class *plain = class_new("graphics_plain",
                                reinterpret_cast<vn_method>(+[](vn_symbol *, long, vn_atom *) -> void * { return nullptr; }),
                                nullptr, sizeof(painter), nullptr, 0, VN_ARG_GIMME, VN_ARG_END);
    vn_object *quiet = object_alloc(plain);
    EXPECT_FALSE(vorn::box_paint(quiet, view, cr, vn_rect{0, 0, 5, 5}));
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    for (vn_object *o : {box, view, other, quiet}) object_free(o);
}

}  // namespace
