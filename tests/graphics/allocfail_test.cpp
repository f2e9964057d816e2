// Graphics short of memory: every creation answers null when its allocation fails, leaks
// nothing, and a whole paint with each allocation failing in turn draws less and never
// crashes.
#include "host/vn.h"
#include "tests/support/picture.h"
#include "vorn/graphics/graphics.h"
#include "vorn/runtime/runtime.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One kind of object to create. The pointer passes through void *, so destroy must cast back to
// exactly the type that make returned; a new entry has to keep the two in step.
struct Creation {
    const char *what;
    std::function<void *(vn_surface *)> make;  // given a live surface to draw on
    std::function<void(void *)> destroy;
};

// An opaque light grey at namespace scope, which lets the captureless lambdas below take its
// address.
const vn_rgba kBg{0.9, 0.9, 0.9, 1};

// Each entry must make exactly one counted graphics object, since the test expects the live count
// to rise by 1. Only the context on a surface uses the surface it is given.
const Creation kCreations[] = {
    {"image surface", [](vn_surface *) -> void * { return jgraphics_image_surface_create(0, 64, 32); },
     [](void *p) { jgraphics_surface_destroy(static_cast<vn_surface *>(p)); }},
    {"context on a surface", [](vn_surface *s) -> void * { return jgraphics_create(s); },
     [](void *p) { jgraphics_destroy(static_cast<vn_graphics *>(p)); }},
    {"context without a surface", [](vn_surface *) -> void * { return jgraphics_create(nullptr); },
     [](void *p) { jgraphics_destroy(static_cast<vn_graphics *>(p)); }},
    {"linear pattern", [](vn_surface *) -> void * { return jgraphics_pattern_create_linear(0, 0, 0, 10); },
     [](void *p) { jgraphics_pattern_destroy(static_cast<vn_pattern *>(p)); }},
    {"font", [](vn_surface *) -> void * { return jfont_create(systemfontname(), 0, 0, 9); },
     [](void *p) { jfont_destroy(static_cast<vn_font *>(p)); }},
    {"text layout", [](vn_surface *) -> void * { return jtextlayout_create(); },
     [](void *p) { jtextlayout_destroy(static_cast<vn_textlayout *>(p)); }},
    {"text layout with a background", [](vn_surface *) -> void * { return jtextlayout_withbgcolor(nullptr, &kBg); },
     [](void *p) { jtextlayout_destroy(static_cast<vn_textlayout *>(p)); }},
};

TEST(GraphicsAllocFail, EachCreationAnswersNullAndLeaksNothing) {
    vn_surface *target = jgraphics_image_surface_create(0, 8, 8);
    ASSERT_NE(target, nullptr);
    for (const Creation &c : kCreations) {
        SCOPED_TRACE(c.what);
        // The baselines are taken after the target exists and anew for each case, so the target
        // never counts as a leak.
        long objects = vorn::graphics_live_objects(), blocks = vorn::mem_live_blocks();
        // Arms a failure for the next allocation. The failing make uses it up, which is why the
        // second make can succeed with no call to disarm it.
        vorn::mem_fail_nth(1);
        EXPECT_EQ(c.make(target), nullptr);
        EXPECT_EQ(vorn::graphics_live_objects(), objects);
        EXPECT_EQ(vorn::mem_live_blocks(), blocks);
        void *made = c.make(target);  // the next one succeeds
        EXPECT_NE(made, nullptr);
        EXPECT_EQ(vorn::graphics_live_objects(), objects + 1);
        c.destroy(made);
        EXPECT_EQ(vorn::graphics_live_objects(), objects);
    }
    jgraphics_surface_destroy(target);
}

// What a table view's paint does, in small: two surfaces and their contexts, a shadow
// pattern, a font and a hint layout. Answers how many creations failed.
int paint_like_a_view(vn_graphics *g) {
    // The lambda counts null results and hands the pointer on unchanged, so each creation can be
    // wrapped in place. It is generic because the creations return five different pointer types.
    int failed = 0;
    auto made = [&](auto *p) {
        failed += p == nullptr;
        return p;
    };
    const vn_rgba point{0, 0, 0, 1}, line{0, 0, 0, 0.3};
    jgraphics_set_source_jrgba(g, &kBg);
    jgraphics_rectangle_fill_fast(g, 0, 0, 64, 32);
    vn_surface *s1 = made(jgraphics_image_surface_create(0, 64, 32));
    // No result is checked before use. If s1 is null this still makes a context, one without a
    // surface, so a single failed allocation counts as one failure and not two.
    vn_graphics *g1 = made(jgraphics_create(s1));
    jgraphics_save(g1);
    jgraphics_identity_matrix(g1);
    jgraphics_scale(g1, 2, 1);
    vn_pattern *shadow = made(jgraphics_pattern_create_linear(0, 0, 0, 32));
    vn_rgba m;
    // The point colour is opaque, so laying it over the background gives the point colour itself:
    // m becomes 0, 0, 0, 1.
    jgraphics_jrgba_overlay(&point, &kBg, &m);
    jgraphics_pattern_add_color_stop_rgba(shadow, 0, 0, 0, 0, 1);
    jgraphics_pattern_add_color_stop_rgba(shadow, 1, m.red, m.green, m.blue, m.alpha);
    jgraphics_pattern_add_color_for_proportion(shadow, 0.5);
    // Bar i starts at y 10 + i and is 22 - i high, so every bar ends at 32, the bottom edge. Its
    // cap, 1 high, sits right above it. With x doubled, the last bar covers device x 56 to 62 of
    // 64.
    for (int i = 0; i < 8; ++i) {
        jgraphics_set_source(g1, shadow);
        jgraphics_rectangle_fill_fast(g1, i * 4, 10 + i, 3, 22 - i);
        jgraphics_set_source_jrgba(g1, &point);
        jgraphics_rectangle_fill_fast(g1, i * 4, 9 + i, 3, 1);
    }
    jgraphics_pattern_destroy(shadow);
    jgraphics_restore(g1);
    jgraphics_set_source_surface(g, s1, 0, 0);
    jgraphics_rectangle(g, 0, 0, 64, 32);
    jgraphics_fill(g);
    jgraphics_destroy(g1);
    jgraphics_surface_destroy(s1);

    vn_surface *s2 = made(jgraphics_image_surface_create(0, 64, 32));
    vn_graphics *g2 = made(jgraphics_create(s2));
    jgraphics_set_source_jrgba(g2, &line);
    jgraphics_set_line_width(g2, 1);
    jgraphics_move_to(g2, 0, 0);
    jgraphics_line_to(g2, 64, 32);
    jgraphics_stroke(g2);
    jgraphics_set_source_surface(g, s2, 0, 0);
    jgraphics_rectangle(g, 0, 0, 64, 32);
    jgraphics_fill(g);

    vn_font *f = made(jfont_create(systemfontname(), 0, 0, 9));
    vn_textlayout *t = made(jtextlayout_withbgcolor(g, &kBg));
    double tw, th;
    // With a null font the measure writes zeros, so tw and th hold values by the time the layout
    // takes them.
    jfont_text_measure(f, "X:1 Y:2", &tw, &th);
    jtextlayout_settextcolor(t, &point);
    jtextlayout_set(t, "X:1 Y:2", f, 4, 4, tw, th, VN_TEXT_JUSTIFY_LEFT, VN_TEXTLAYOUT_NOWRAP);
    jtextlayout_draw(t, g);
    jtextlayout_destroy(t);
    jfont_destroy(f);
    jgraphics_destroy(g2);
    jgraphics_surface_destroy(s2);
    return failed;
}

TEST(GraphicsAllocFail, APaintWithEachAllocationFailingInTurnDrawsLessAndLeaksNothing) {
    vn_surface *target = jgraphics_image_surface_create(0, 64, 32);
    vn_graphics *g = jgraphics_create(target);
    ASSERT_NE(g, nullptr);
    paint_like_a_view(g);  // warm up Pango's caches, so that later counts compare like with like
    testpic::Picture full = testpic::picture_of(vorn::surface_cairo(target));
    long objects = vorn::graphics_live_objects(), blocks = vorn::mem_live_blocks();
    int n = 1;
    for (; n < 100; ++n) {
        SCOPED_TRACE(n);
        // The creations run in a fixed order, one failing allocation each: n = 3, for example,
        // hits the shadow pattern, after the first surface and its context.
        vorn::mem_fail_nth(n);
        int failed = paint_like_a_view(g);
        // When the paint makes fewer than n allocations the failure is still pending. It must be
        // disarmed, or it would strike a later allocation outside the paint.
        vorn::mem_fail_nth(0);
        EXPECT_EQ(vorn::graphics_live_objects(), objects);
        EXPECT_EQ(vorn::mem_live_blocks(), blocks);
        // Stopping here leaves n at the first run in which nothing failed. The bound of 100 ends
        // the loop if failures never stop.
        if (failed == 0) break;
    }
    EXPECT_EQ(n, 8);  // seven creations, each failed once; the eighth run fails none
    // With nothing failing, the same paint gives the same picture.
    jgraphics_set_source_jrgba(g, &kBg);
    jgraphics_rectangle_fill_fast(g, 0, 0, 64, 32);
    paint_like_a_view(g);
    // The paint begins by filling the whole target with an opaque colour, so nothing left by the
    // thinner paints can show through.
    EXPECT_EQ(testpic::picture_of(vorn::surface_cairo(target)).pixels, full.pixels);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(target);
}

}  // namespace
