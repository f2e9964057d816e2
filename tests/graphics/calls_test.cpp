// The graphics calls against cairo: each drawing made through the host calls gives the same
// pixels as the same drawing made with cairo directly; the two calls the host defines itself
// (overlay, proportion) give the colours worked out by hand; pixels read and written in place;
// matrices, text and colour attributes.
#include "host/vn.h"
#include "tests/support/picture.h"
#include "vorn/graphics/graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

using namespace testpic;

namespace {

// Default picture size. The draw cases use these numbers for gradient lines and full fills, so
// both helpers must keep the same defaults.
constexpr int kW = 40, kH = 30;

// Draws through the host calls into a new surface and answers its picture.
Picture host_picture(const std::function<void(vn_graphics *)> &draw, int w = kW, int h = kH) {
    // The context is destroyed before the pixels are read, and the surface only after the picture
    // is taken. The returned picture therefore has to hold its own pixels.
    vn_surface *s = jgraphics_image_surface_create(VN_IMAGE_FORMAT_ARGB32, w, h);
    vn_graphics *g = jgraphics_create(s);
    draw(g);
    jgraphics_destroy(g);
    Picture p = picture_of(vorn::surface_cairo(s));
    jgraphics_surface_destroy(s);
    return p;
}

// The reference side. It takes the same steps in the same order and the same pixel format as
// host_picture, so a difference between the pictures comes from the drawing calls.
Picture cairo_picture(const std::function<void(cairo_t *)> &draw, int w = kW, int h = kH) {
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t *cr = cairo_create(s);
    draw(cr);
    cairo_destroy(cr);
    Picture p = picture_of(s);
    cairo_surface_destroy(s);
    return p;
}

// Colours are given straight, not multiplied by alpha: half blue has blue 1 and alpha 0.5.
const vn_rgba kRed{1, 0, 0, 1}, kHalfBlue{0, 0, 1, 0.5};

// The same drawing made twice, once per interface. The known pixel guards against both sides
// agreeing only because both drew nothing. Its colour is straight too, so half transparent blue is
// 0, 0, 255, 128.
struct DrawCase {
    const char *what;
    std::function<void(vn_graphics *)> host;
    std::function<void(cairo_t *)> cairo;
    int x, y;    // a pixel the drawing must cover
    Rgba8 want;  // its colour
};

const DrawCase kDrawCases[] = {
    {"rectangle and fill",
     [](vn_graphics *g) {
         // The rectangle spans x 2.5 to 12.5 and y 3 to 10.25, so its edges cover some pixels only
         // partly and the antialiasing is compared as well.
         jgraphics_set_source_jrgba(g, &kRed);
         jgraphics_rectangle(g, 2.5, 3, 10, 7.25);
         jgraphics_fill(g);
     },
     [](cairo_t *cr) {
         cairo_set_source_rgba(cr, 1, 0, 0, 1);
         cairo_rectangle(cr, 2.5, 3, 10, 7.25);
         cairo_fill(cr);
     },
     5, 5, {255, 0, 0, 255}},
    {"fast fill, half transparent, over another",
     [](vn_graphics *g) {
         jgraphics_set_source_jrgba(g, &kRed);
         jgraphics_rectangle_fill_fast(g, 0, 0, 20, 20);
         // At pixel 15, 15 half blue lies over opaque red: red and blue each come to 0.5, or 127.5
         // of 255, and the result stays opaque. The tolerance of 1 absorbs which way each is
         // rounded.
         jgraphics_set_source_jrgba(g, &kHalfBlue);
         jgraphics_rectangle_fill_fast(g, 10, 10, 20, 20);
     },
     [](cairo_t *cr) {
         cairo_set_source_rgba(cr, 1, 0, 0, 1);
         cairo_rectangle(cr, 0, 0, 20, 20);
         cairo_fill(cr);
         cairo_set_source_rgba(cr, 0, 0, 1, 0.5);
         cairo_rectangle(cr, 10, 10, 20, 20);
         cairo_fill(cr);
     },
     15, 15, {127, 0, 128, 255}},
    {"stroke at line width 1",
     [](vn_graphics *g) {
         jgraphics_set_source_jrgba(g, &kRed);
         jgraphics_set_line_width(g, 1);
         jgraphics_move_to(g, 0, 10.5);
         jgraphics_line_to(g, 44, 10.5);
         jgraphics_move_to(g, 3, 0);
         jgraphics_line_to(g, 30, 29);
         jgraphics_stroke(g);
     },
     [](cairo_t *cr) {
         cairo_set_source_rgba(cr, 1, 0, 0, 1);
         cairo_set_line_width(cr, 1);
         cairo_move_to(cr, 0, 10.5);
         cairo_line_to(cr, 44, 10.5);
         cairo_move_to(cr, 3, 0);
         cairo_line_to(cr, 30, 29);
         cairo_stroke(cr);
     },
     39, 10, {255, 0, 0, 255}},
    {"gradient with two stops",
     [](vn_graphics *g) {
         vn_pattern *p = jgraphics_pattern_create_linear(0, 0, 0, kH);
         // The centre of the top pixel is at y 0.5, offset 0.5 / 30 = 0.0167. Grey is 0.0167 * 255
         // = 4.25, giving 4, and alpha is 1 - 0.8 * 0.0167 = 0.987, giving 252.
         jgraphics_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 1);
         jgraphics_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0.2);
         jgraphics_set_source(g, p);
         jgraphics_pattern_destroy(p);  // the context keeps its own
         jgraphics_rectangle(g, 0, 0, kW, kH);
         jgraphics_fill(g);
     },
     [](cairo_t *cr) {
         cairo_pattern_t *p = cairo_pattern_create_linear(0, 0, 0, kH);
         cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 1);
         cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0.2);
         cairo_set_source(cr, p);
         cairo_pattern_destroy(p);
         cairo_rectangle(cr, 0, 0, kW, kH);
         cairo_fill(cr);
     },
     0, 0, {4, 4, 4, 252}},
    {"gradient with three stops",
     [](vn_graphics *g) {
         vn_pattern *p = jgraphics_pattern_create_linear(0, 0, kW, 0);
         // Pixel 20 has its centre at 20.5 / 40 = 0.5125, a fortieth of the way from the green
         // stop to the blue one: green 0.975 * 255 = 249 and blue 0.025 * 255 = 6, rounded.
         jgraphics_pattern_add_color_stop_rgba(p, 0, 1, 0, 0, 1);
         jgraphics_pattern_add_color_stop_rgba(p, 0.5, 0, 1, 0, 1);
         jgraphics_pattern_add_color_stop_rgba(p, 1, 0, 0, 1, 1);
         jgraphics_set_source(g, p);
         jgraphics_rectangle_fill_fast(g, 0, 0, kW, kH);
         jgraphics_pattern_destroy(p);
     },
     [](cairo_t *cr) {
         cairo_pattern_t *p = cairo_pattern_create_linear(0, 0, kW, 0);
         cairo_pattern_add_color_stop_rgba(p, 0, 1, 0, 0, 1);
         cairo_pattern_add_color_stop_rgba(p, 0.5, 0, 1, 0, 1);
         cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 1, 1);
         cairo_set_source(cr, p);
         cairo_rectangle(cr, 0, 0, kW, kH);
         cairo_fill(cr);
         cairo_pattern_destroy(p);
     },
     20, 5, {0, 249, 6, 255}},
    {"scale and translate, saved and restored",
     [](vn_graphics *g) {
         jgraphics_save(g);
         // The translation counts in scaled units: x 0 to 4 becomes (0 + 1) * 2 = 2 to (4 + 1) * 2
         // = 10, and y 0 to 2 becomes 3 to 9. The checked pixel 9, 8 is the last one inside.
         jgraphics_scale(g, 2, 3);
         jgraphics_translate(g, 1, 1);
         jgraphics_set_source_jrgba(g, &kRed);
         jgraphics_rectangle_fill_fast(g, 0, 0, 4, 2);
         jgraphics_restore(g);
         jgraphics_restore(g);  // one too many: does nothing
         // This second fill shows that the scale is gone: had it stayed, x 30 would land at 62,
         // off the picture.
         jgraphics_set_source_jrgba(g, &kHalfBlue);
         jgraphics_rectangle_fill_fast(g, 30, 0, 4, 2);
     },
     [](cairo_t *cr) {
         cairo_save(cr);
         cairo_scale(cr, 2, 3);
         cairo_translate(cr, 1, 1);
         cairo_set_source_rgba(cr, 1, 0, 0, 1);
         cairo_rectangle(cr, 0, 0, 4, 2);
         cairo_fill(cr);
         // Only one restore on this side. An unmatched cairo_restore puts the context into an
         // error state, after which cairo ignores further drawing.
         cairo_restore(cr);
         cairo_set_source_rgba(cr, 0, 0, 1, 0.5);
         cairo_rectangle(cr, 30, 0, 4, 2);
         cairo_fill(cr);
     },
     9, 8, {255, 0, 0, 255}},
    {"a surface painted in through a rectangle",
     [](vn_graphics *g) {
         vn_surface *s = jgraphics_image_surface_create(VN_IMAGE_FORMAT_ARGB32, 10, 10);
         vn_graphics *g1 = jgraphics_create(s);
         jgraphics_set_source_jrgba(g1, &kRed);
         jgraphics_rectangle_fill_fast(g1, 2, 2, 20, 20);
         jgraphics_destroy(g1);
         // The small surface is red from 2 to its edge at 10, so placed at 5, 5 it shows red from
         // 7 to 15. The rectangle cuts that off at 12, which makes 11, 11 the last red pixel.
         jgraphics_set_source_surface(g, s, 5, 5);
         jgraphics_surface_destroy(s);  // the context keeps its own
         jgraphics_rectangle(g, 0, 0, 12, 12);
         jgraphics_fill(g);
     },
     [](cairo_t *cr) {
         cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
         cairo_t *c1 = cairo_create(s);
         cairo_set_source_rgba(c1, 1, 0, 0, 1);
         cairo_rectangle(c1, 2, 2, 20, 20);
         cairo_fill(c1);
         cairo_destroy(c1);
         cairo_set_source_surface(cr, s, 5, 5);
         cairo_surface_destroy(s);
         cairo_rectangle(cr, 0, 0, 12, 12);
         cairo_fill(cr);
     },
     11, 11, {255, 0, 0, 255}},
};

TEST(GraphicsCalls, DrawTheSamePixelsAsCairo) {
    // Two checks of different strictness: the known pixel may be off by 1 per channel, while the
    // whole picture must equal cairo's exactly.
    for (const DrawCase &c : kDrawCases) {
        SCOPED_TRACE(c.what);
        Picture got = host_picture(c.host), want = cairo_picture(c.cairo);
        // The loop below indexes both pictures by the size of this one, so a wrong width stops the
        // test first.
        ASSERT_EQ(got.width, kW);
        EXPECT_TRUE(pixel_is(got, c.x, c.y, c.want, 1));
        long differ = 0;
        // Differing pixels are counted so that a bad drawing reports one number and not a failure
        // per pixel.
        for (size_t i = 0; i < got.pixels.size(); ++i) differ += !(got.pixels[i] == want.pixels[i]);
        EXPECT_EQ(differ, 0);
    }
}

// A new surface is clear however its memory was used before: each case runs on a surface made
// right after one of its size was filled opaque and destroyed, and must give cairo's pixels,
// whether the first drawing covers every pixel opaquely (no clearing needed) or not.
TEST(GraphicsCalls, NewSurfacesAreClearWhateverTheirMemoryHeld) {
    // Only the throwaway surfaces are filled with this, and no case draws in green, so green in a
    // result can only come from old memory.
    const vn_rgba kGreen{0, 1, 0, 1};
    const DrawCase cases[] = {
        {"nothing drawn", [](vn_graphics *) {}, [](cairo_t *) {}, 0, 0, Rgba8{0, 0, 0, 0}},
        {"part filled",
         [](vn_graphics *g) {
             jgraphics_set_source_jrgba(g, &kRed);
             // Column 39 is left out. One uncovered column is enough to require clearing, and the
             // checked pixel lies in it.
             jgraphics_rectangle_fill_fast(g, 0, 0, kW - 1, kH);
         },
         [](cairo_t *cr) {
             cairo_set_source_rgba(cr, 1, 0, 0, 1);
             cairo_rectangle(cr, 0, 0, kW - 1, kH);
             cairo_fill(cr);
         },
         kW - 1, 0, Rgba8{0, 0, 0, 0}},
        {"all filled opaque",
         [](vn_graphics *g) {
             jgraphics_set_source_jrgba(g, &kRed);
             // The rectangle reaches one pixel past every side, from -1 to 41 across, and still
             // has to give the same picture as painting the whole surface.
             jgraphics_rectangle_fill_fast(g, -1, -1, kW + 2, kH + 2);
         },
         [](cairo_t *cr) {
             cairo_set_source_rgba(cr, 1, 0, 0, 1);
             cairo_paint(cr);
         },
         kW - 1, kH - 1, Rgba8{255, 0, 0, 255}},
        {"all filled translucent",
         [](vn_graphics *g) {
             jgraphics_set_source_jrgba(g, &kHalfBlue);
             // This covers every pixel, but what lies beneath shows through half of it. Over
             // leftover green the colour would be a mix, not plain blue at alpha 128.
             jgraphics_rectangle_fill_fast(g, 0, 0, kW, kH);
         },
         [](cairo_t *cr) {
             cairo_set_source_rgba(cr, 0, 0, 1, 0.5);
             cairo_paint(cr);
         },
         0, 0, Rgba8{0, 0, 255, 128}},
        {"all filled under a scale that halves it",
         [](vn_graphics *g) {
             // In user units the rectangle is as large as the surface, but on the device it covers
             // only x 0 to 20. Coverage judged without the matrix would leave old pixels in the
             // right half.
             jgraphics_scale(g, 0.5, 1);
             jgraphics_set_source_jrgba(g, &kRed);
             jgraphics_rectangle_fill_fast(g, 0, 0, kW, kH);
         },
         [](cairo_t *cr) {
             cairo_set_source_rgba(cr, 1, 0, 0, 1);
             cairo_rectangle(cr, 0, 0, kW / 2.0, kH);
             cairo_fill(cr);
         },
         kW - 1, 0, Rgba8{0, 0, 0, 0}},
        {"a new surface painted in",
         [](vn_graphics *g) {
             // This surface is never drawn on, only read as a source. It must read as transparent,
             // so the red beneath stays as it was.
             vn_surface *fresh = jgraphics_image_surface_create(VN_IMAGE_FORMAT_ARGB32, kW, kH);
             jgraphics_set_source_jrgba(g, &kRed);
             jgraphics_rectangle_fill_fast(g, 0, 0, kW, kH);
             jgraphics_set_source_surface(g, fresh, 0, 0);
             jgraphics_rectangle(g, 0, 0, kW, kH);
             jgraphics_fill(g);
             jgraphics_surface_destroy(fresh);
         },
         [](cairo_t *cr) {
             cairo_set_source_rgba(cr, 1, 0, 0, 1);
             cairo_paint(cr);
         },
         0, 0, Rgba8{255, 0, 0, 255}},
    };
    for (const DrawCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Each throwaway surface is destroyed before the next one is made, so memory of just this
        // size, full of opaque green, has been freed when the tested surface asks for its own.
        for (int round = 0; round < 2; ++round) {
            vn_surface *used = jgraphics_image_surface_create(VN_IMAGE_FORMAT_ARGB32, kW, kH);
            vn_graphics *ug = jgraphics_create(used);
            jgraphics_set_source_jrgba(ug, &kGreen);
            jgraphics_rectangle_fill_fast(ug, 0, 0, kW, kH);
            jgraphics_destroy(ug);
            jgraphics_surface_destroy(used);
        }
        // Made by hand and not through host_picture, with the same size and format as the ones
        // just destroyed, so that it is likely to be given their memory.
        vn_surface *s = jgraphics_image_surface_create(VN_IMAGE_FORMAT_ARGB32, kW, kH);
        vn_graphics *g = jgraphics_create(s);
        c.host(g);
        jgraphics_destroy(g);
        Picture got = picture_of(vorn::surface_cairo(s));
        jgraphics_surface_destroy(s);
        Picture want = cairo_picture(c.cairo);
        EXPECT_TRUE(pixel_is(got, c.x, c.y, c.want, 1));
        long differ = 0;
        for (size_t i = 0; i < got.pixels.size(); ++i) differ += !(got.pixels[i] == want.pixels[i]);
        EXPECT_EQ(differ, 0);
    }
}

TEST(GraphicsCalls, OnlyFormatZeroSurfacesAreMade) {
    vn_surface *s = jgraphics_image_surface_create(VN_IMAGE_FORMAT_ARGB32, 7, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(jgraphics_image_surface_get_width(s), 7);
    EXPECT_EQ(jgraphics_image_surface_get_height(s), 3);
    Picture p = picture_of(vorn::surface_cairo(s));
    EXPECT_TRUE(rect_is(p, 0, 0, 7, 3, Rgba8{0, 0, 0, 0}));  // starts transparent
    jgraphics_surface_destroy(s);
    for (long format : {1L, 2L, 3L, -1L}) EXPECT_EQ(jgraphics_image_surface_create(format, 7, 3), nullptr) << format;
    // Bad sizes answer null just as bad formats do: a negative width, and a height beyond the
    // 32767 that a cairo image allows.
    EXPECT_EQ(jgraphics_image_surface_create(0, -1, 3), nullptr);
    EXPECT_EQ(jgraphics_image_surface_create(0, 3, 40000), nullptr);
}

// The pixels of a surface read what was drawn, premultiplied; what is written shows once they
// are unlocked, in the surface's own picture, when it is the source of a fill, and under later
// drawing.
TEST(GraphicsCalls, LockedPixelsReadTheDrawingAndShowWhatIsWritten) {
    vn_surface *s = jgraphics_image_surface_create(VN_IMAGE_FORMAT_ARGB32, 5, 4);
    vn_graphics *g = jgraphics_create(s);
    const vn_rgba half_red{1, 0, 0, 0.5}, green{0, 1, 0, 1};
    jgraphics_set_source_jrgba(g, &half_red);
    jgraphics_rectangle_fill_fast(g, 1, 1, 2, 2);
    // The stride is in bytes and may exceed 5 * 4 when rows are padded, so rows must be stepped by
    // it and never by the width.
    long stride = 0;
    unsigned char *pixels = jgraphics_image_surface_lockpixels(s, &stride);
    ASSERT_NE(pixels, nullptr);
    ASSERT_GE(stride, 5 * 4);
    // Captures pixels and stride by reference, so after the second lock it follows the new values
    // without being redefined. Each pixel is one 32-bit word with alpha in the top byte, then red,
    // green and blue.
    auto word = [&](int x, int y) -> uint32_t & {
        return *reinterpret_cast<uint32_t *>(pixels + y * stride + x * 4);
    };
    EXPECT_EQ(word(1, 1), 0x80800000u);  // alpha 128, red 128 once multiplied by it
    EXPECT_EQ(word(2, 2), 0x80800000u);
    // The fill covers x 1 and 2 only; its right edge at 3 is exclusive.
    EXPECT_EQ(word(3, 1), 0u);
    // One pixel outside the fill is set and one inside it is cleared, so both directions of change
    // can be seen. The context g stays open all the while.
    word(4, 3) = 0xff0000ffu;  // opaque blue
    word(1, 1) = 0u;
    // The pixels are looked at through cairo only after this call. The pointer is not used again
    // until a new lock has supplied a fresh one.
    jgraphics_image_surface_unlockpixels(s);

    Picture p = picture_of(vorn::surface_cairo(s));
    EXPECT_TRUE(pixel_is(p, 4, 3, Rgba8{0, 0, 255, 255}));
    EXPECT_TRUE(pixel_is(p, 1, 1, Rgba8{0, 0, 0, 0}));
    EXPECT_TRUE(pixel_is(p, 2, 2, rgba8(1, 0, 0, 0.5), 1));
    // The helper makes a second surface and uses s as its source, which shows that the written
    // pixels also reach drawings made from s.
    Picture copy = host_picture([&](vn_graphics *dst) {
        jgraphics_set_source_surface(dst, s, 0, 0);
        jgraphics_rectangle_fill_fast(dst, 0, 0, 5, 4);
    });
    EXPECT_TRUE(pixel_is(copy, 4, 3, Rgba8{0, 0, 255, 255}));
    EXPECT_TRUE(pixel_is(copy, 1, 1, Rgba8{0, 0, 0, 0}));

    // Draws through the context that was opened before the pixels were written. Its fill must
    // land, and the blue pixel written by hand must survive it.
    jgraphics_set_source_jrgba(g, &green);
    jgraphics_rectangle_fill_fast(g, 0, 0, 1, 1);
    pixels = jgraphics_image_surface_lockpixels(s, &stride);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(word(0, 0), 0xff00ff00u);
    EXPECT_EQ(word(4, 3), 0xff0000ffu);
    jgraphics_image_surface_unlockpixels(s);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
}

// Colour a laid over colour b, with all three colours straight.
struct OverlayCase {
    const char *what;
    vn_rgba a, b, want;
};
// Result alpha is a.alpha + b.alpha * (1 - a.alpha); each channel is the sum weighted the same
// way, divided by that alpha. Half over half: alpha 0.5 + 0.5 * 0.5 = 0.75, red 0.5 / 0.75 = 2/3,
// blue 0.25 / 0.75 = 1/3. When both are transparent the divisor would be 0, and the answer is all
// zeros.
const OverlayCase kOverlays[] = {
    {"opaque over anything", {1, 0, 0, 1}, {0, 0, 1, 0.7}, {1, 0, 0, 1}},
    {"transparent over half", {1, 0, 0, 0}, {0, 0, 1, 0.5}, {0, 0, 1, 0.5}},
    {"both transparent", {1, 1, 1, 0}, {1, 0, 1, 0}, {0, 0, 0, 0}},
    {"half over opaque", {1, 0, 0, 0.5}, {0, 0, 1, 1}, {0.5, 0, 0.5, 1}},
    {"half over half", {1, 0, 0, 0.5}, {0, 0, 1, 0.5}, {2.0 / 3, 0, 1.0 / 3, 0.75}},
    {"quarter over transparent", {0, 1, 0, 0.25}, {1, 1, 1, 0}, {0, 1, 0, 0.25}},
    {"grey quarter over three quarters", {0.2, 0.4, 0.6, 0.25}, {1, 0.5, 0, 0.75},
     {(0.05 + 0.5625) / 0.8125, (0.1 + 0.28125) / 0.8125, 0.15 / 0.8125, 0.8125}},
};

TEST(GraphicsCalls, OverlayIsOverAnsweredNotPremultiplied) {
    for (const OverlayCase &c : kOverlays) {
        SCOPED_TRACE(c.what);
        // Starts with values no colour has, so a channel left unwritten fails.
        vn_rgba out{9, 9, 9, 9};
        jgraphics_jrgba_overlay(&c.a, &c.b, &out);
        EXPECT_NEAR(out.red, c.want.red, 1e-12);
        EXPECT_NEAR(out.green, c.want.green, 1e-12);
        EXPECT_NEAR(out.blue, c.want.blue, 1e-12);
        EXPECT_NEAR(out.alpha, c.want.alpha, 1e-12);
    }
    vn_rgba a{1, 0, 0, 0.5}, b{0, 0, 1, 1};
    jgraphics_jrgba_overlay(&a, &b, &a);  // out may be one of the two
    // The inputs have to be read before the output is stored: if a.alpha were overwritten with the
    // result 1 first, b would get weight 0 and blue would come out 0.
    EXPECT_NEAR(a.red, 0.5, 1e-12);
    EXPECT_NEAR(a.blue, 0.5, 1e-12);
}

// A horizontal gradient over x 10..110 of a 120-pixel strip: P (opaque red) at 0, M
// (transparent blue) at 1, then the proportion stop; the strip shows the pad colours too.
Picture proportion_strip(double x, bool stops_reversed = false) {
    return host_picture(
        [&](vn_graphics *g) {
            // The gradient line is 100 pixels long, so offset 0.01 is one pixel, and 10 pixels
            // remain on either side for the colours beyond its ends.
            vn_pattern *p = jgraphics_pattern_create_linear(10, 0, 110, 0);
            if (stops_reversed) {
                jgraphics_pattern_add_color_stop_rgba(p, 1, 0, 0, 1, 0);
                jgraphics_pattern_add_color_stop_rgba(p, 0, 1, 0, 0, 1);
            } else {
                jgraphics_pattern_add_color_stop_rgba(p, 0, 1, 0, 0, 1);
                jgraphics_pattern_add_color_stop_rgba(p, 1, 0, 0, 1, 0);
            }
            // Has to come after the other stops, because the colour it adds is worked out from
            // those already in the pattern.
            jgraphics_pattern_add_color_for_proportion(p, x);
            jgraphics_set_source(g, p);
            jgraphics_rectangle_fill_fast(g, 0, 0, 120, 1);
            jgraphics_pattern_destroy(p);
        },
        120, 1);
}

TEST(GraphicsCalls, ProportionAddsTheMeanColourAtItsOffset) {
    // The mean of opaque red and transparent blue, channel by channel, alpha included.
    const Rgba8 seen_mean = rgba8(0.5, 0, 0.5, 0.5);
    // Pixel 60 has its centre at (60.5 - 10) / 100 = 0.505, just past the added stop, so its
    // colour is already a little off the mean. The tolerance of 3 allows for that.
    Picture half = proportion_strip(0.5);
    EXPECT_TRUE(pixel_is(half, 60, 0, seen_mean, 3));     // offset 0.5 lies at x 60
    EXPECT_TRUE(pixel_is(half, 5, 0, Rgba8{255, 0, 0, 255}, 0));  // before the line: P

    // Two stops now share offset 0, the opaque red and the mean. The first added rules before the
    // line and the later one from its start on.
    Picture at0 = proportion_strip(0);
    EXPECT_TRUE(pixel_is(at0, 5, 0, Rgba8{255, 0, 0, 255}, 0));   // P stays before the line
    EXPECT_TRUE(pixel_is(at0, 10, 0, seen_mean, 3));              // and jumps to the mean at once
    // The same at the other end: the mean follows the transparent blue at offset 1, so it is the
    // colour carried on beyond the line.
    Picture at1 = proportion_strip(1);
    EXPECT_TRUE(pixel_is(at1, 115, 0, seen_mean, 3));             // the mean holds past the end
    EXPECT_EQ(proportion_strip(-3).pixels, at0.pixels);          // clamped to 0..1
    EXPECT_EQ(proportion_strip(7).pixels, at1.pixels);
    EXPECT_EQ(proportion_strip(NAN).pixels, at0.pixels);  // not a number: as 0, the pattern stays usable
    // First and last are by offset, not by the order of adding.
    EXPECT_TRUE(pixel_is(proportion_strip(0.5, true), 60, 0, seen_mean, 3));

    // There is nothing to compare here; the call only has to return and leave a pattern that can
    // be destroyed.
    vn_pattern *empty = jgraphics_pattern_create_linear(0, 0, 1, 0);
    jgraphics_pattern_add_color_for_proportion(empty, 0.5);  // no stops: nothing to mean
    jgraphics_pattern_destroy(empty);
}

// A matrix set up through the host calls, and one point checked in both directions.
struct MatrixCase {
    const char *what;
    std::function<void(vn_graphics *)> set;
    double dx, dy, ux, uy;  // device point and the user point it converts to
};
const MatrixCase kMatrices[] = {
    {"identity", [](vn_graphics *g) { jgraphics_identity_matrix(g); }, 40, 40, 40, 40},
    {"scale", [](vn_graphics *g) { jgraphics_scale(g, 2, 4); }, 40, 40, 20, 10},
    {"scale then translate in scaled units",
     [](vn_graphics *g) {
         // Device x is (x + 10) * 2 and device y is (y + 1) * 4, so 40, 40 comes from 10, 9.
         jgraphics_scale(g, 2, 4);
         jgraphics_translate(g, 10, 1);
     },
     40, 40, 10, 9},
    {"translate then scale",
     [](vn_graphics *g) {
         // In this order the translation is not scaled: device x is 2x + 10 and device y is 4y +
         // 1, so 40, 41 comes from 15, 10.
         jgraphics_translate(g, 10, 1);
         jgraphics_scale(g, 2, 4);
     },
     40, 41, 15, 10},
    {"identity undoes what was before",
     [](vn_graphics *g) {
         // The scale by 3 must leave no trace. Only the translation counts, so device 1, 1 comes
         // from 1 + 5 = 6 and 1 - 0.5 = 0.5.
         jgraphics_scale(g, 3, 3);
         jgraphics_identity_matrix(g);
         jgraphics_translate(g, -5, 0.5);
     },
     1, 1, 6, 0.5},
    {"a zero scale leaves the point", [](vn_graphics *g) { jgraphics_scale(g, 0, 2); }, 7, 8, 7, 8},
};

TEST(GraphicsCalls, DeviceToUserUnderScaleAndTranslation) {
    for (const MatrixCase &c : kMatrices) {
        SCOPED_TRACE(c.what);
        vn_graphics *g = jgraphics_create(nullptr);  // a context without a surface
        ASSERT_NE(g, nullptr);
        c.set(g);
        double x = c.dx, y = c.dy;
        jgraphics_device_to_user(g, &x, &y);
        EXPECT_DOUBLE_EQ(x, c.ux);
        EXPECT_DOUBLE_EQ(y, c.uy);
        jgraphics_user_to_device(g, &x, &y);
        // Skips the way back when the point did not move, as under the zero scale, which cannot be
        // inverted. The identity also leaves the point where it is, so it is let in by name.
        if (c.ux != c.dx || c.uy != c.dy || std::string(c.what) == "identity") {
            EXPECT_DOUBLE_EQ(x, c.dx);
            EXPECT_DOUBLE_EQ(y, c.dy);
        }
        jgraphics_destroy(g);
    }
}

TEST(GraphicsText, MeasureIsLogicalAndGrowsWithTheSize) {
    EXPECT_STREQ(systemfontname(), "DejaVu Sans");
    double w9 = 0, h9 = 0, w14 = 0, h14 = 0;
    vn_font *f9 = jfont_create(systemfontname(), 0, 0, 9), *f14 = jfont_create(systemfontname(), 0, 0, 14);
    ASSERT_NE(f9, nullptr);
    ASSERT_NE(f14, nullptr);
    jfont_text_measure(f9, "X:5 Y:61", &w9, &h9);
    jfont_text_measure(f14, "X:5 Y:61", &w14, &h14);
    EXPECT_GT(w9, 20);
    EXPECT_GT(h9, 9);  // logical height: ascent and descent, above the pixel size
    // The sizes stand at 14 / 9 = 1.56; asking for only 1.4 leaves room for rounding of the glyph
    // widths.
    EXPECT_GT(w14, w9 * 1.4);
    EXPECT_GT(h14, h9);
    double wb = 0, hb = 0;
    // A null name is accepted and still gives a usable font. The size matches f14, so the widths
    // can be compared.
    vn_font *bold = jfont_create(nullptr, VN_FONT_SLANT_ITALIC, VN_FONT_WEIGHT_BOLD, 14);
    jfont_text_measure(bold, "X:5 Y:61", &wb, &hb);
    EXPECT_GT(wb, w14);  // bold is wider
    // Starts at 1 so that the zeros expected for a null font must have been written by the call.
    double wn = 1, hn = 1;
    jfont_text_measure(nullptr, "X", &wn, &hn);
    EXPECT_EQ(wn, 0);
    EXPECT_EQ(hn, 0);
    // A size of zero, or one that is not a number, makes no font.
    EXPECT_EQ(jfont_create("DejaVu Sans", 0, 0, 0), nullptr);
    EXPECT_EQ(jfont_create("DejaVu Sans", 0, 0, NAN), nullptr);
    jfont_destroy(bold);
    jfont_destroy(f9);
    jfont_destroy(f14);
}

TEST(GraphicsText, LayoutWithBackgroundFillsItsRectangleThenDrawsTheText) {
    const vn_rgba bg{0, 1, 0, 1}, ink{0, 0, 0, 1};
    // Declared outside the lambda and captured by reference, because the size measured while
    // drawing is needed afterwards to place the checks.
    double tw = 0, th = 0;
    Picture p = host_picture(
        [&](vn_graphics *g) {
            vn_font *f = jfont_create(systemfontname(), 0, 0, 9);
            jfont_text_measure(f, "X:5 Y:61", &tw, &th);
            vn_textlayout *t = jtextlayout_withbgcolor(g, &bg);
            jtextlayout_settextcolor(t, &ink);
            jtextlayout_set(t, "X:5 Y:61", f, 4, 4, tw, th, VN_TEXT_JUSTIFY_LEFT, VN_TEXTLAYOUT_NOWRAP);
            jfont_destroy(f);  // the layout keeps its own
            jtextlayout_draw(t, g);
            jtextlayout_destroy(t);
        },
        60, 24);
    // Rounded up, these are the first column and row wholly outside the background. A partly
    // covered edge pixel stays out of the checks for emptiness.
    int right = (int)std::ceil(4 + tw), bottom = (int)std::ceil(4 + th);
    // The text must leave a margin on both sides; otherwise the empty strips checked below would
    // have no width or height.
    ASSERT_LT(right, 60);
    ASSERT_LT(bottom, 24);
    EXPECT_TRUE(rect_is(p, 0, 0, 60, 4, Rgba8{}));         // nothing above
    EXPECT_TRUE(rect_is(p, 0, 0, 4, 24, Rgba8{}));         // nor to the left
    EXPECT_TRUE(rect_is(p, right, 0, 60 - right, 24, Rgba8{}));
    EXPECT_TRUE(rect_is(p, 0, bottom, 60, 24 - bottom, Rgba8{}));
    EXPECT_TRUE(pixel_is(p, 4, 4, Rgba8{0, 255, 0, 255}));  // the corner is background
    long ink_pixels = 0, other = 0;
    // Here the ends are rounded down, so that only fully covered pixels are looked at; an edge
    // pixel would be partly transparent and count as other.
    for (int y = 4; y < (int)(4 + th); ++y)
        for (int x = 4; x < (int)(4 + tw); ++x) {
            Rgba8 c = p.at(x, y);
            if (c.a != 255 || c.r != 0 || c.b != 0) ++other;  // opaque, between green and black
            // Black text over green lowers only the green channel, so a value under 64 means a
            // pixel that is more than about three quarters ink.
            if (c.g < 64) ++ink_pixels;
        }
    EXPECT_GT(ink_pixels, 20);
    EXPECT_EQ(other, 0);
}

// A record with one colour attribute, set through the host's colour setter.
struct painted {
    vn_object ob;
    double color[4];
};

// The static is initialised on the first call only, so the class is registered once however often
// this is called.
vn_class *painted_class() {
    static vn_class *c = [] {
        // The unary plus turns the captureless lambda into a plain function pointer, which can
        // then be cast to vn_method. The constructor may answer null because the tests allocate
        // their objects directly with object_alloc.
        vn_class *k = class_new("graphics_painted", reinterpret_cast<vn_method>(+[](vn_symbol *, long, vn_atom *) -> void * {
                                    return nullptr;
                                }),
                                nullptr, sizeof(painted), nullptr, 0, VN_ARG_GIMME, VN_ARG_END);
        // Ties four doubles at the offset of color to the setter that clamps. The getter is null,
        // so reading relies on the runtime's own copying of the values.
        class_addattr(k, attr_offset_array_new("color", gensym("float64"), 4, 0, nullptr, jgraphics_attr_setrgba, 0,
                                               offsetof(painted, color)));
        return k;
    }();
    return c;
}

TEST(GraphicsColours, AttributeSetterClampsAndTheGetterReadsFourDoubles) {
    auto *x = reinterpret_cast<painted *>(object_alloc(painted_class()));
    ASSERT_NE(x, nullptr);
    vn_symbol *color = gensym("color");
    vn_rgba c{};
    // All four are exact in binary, which allows comparison with plain equality.
    const vn_rgba set{0.25, 0.5, 0.75, 0.125};
    EXPECT_EQ(object_attr_setjrgba(&x->ob, color, &set), VN_ERR_NONE);
    EXPECT_EQ(object_attr_getjrgba(&x->ob, color, &c), VN_ERR_NONE);
    EXPECT_EQ(c.red, 0.25);
    EXPECT_EQ(c.green, 0.5);
    EXPECT_EQ(c.blue, 0.75);
    EXPECT_EQ(c.alpha, 0.125);

    // Mixes floats and an integer: 2.0 is cut to 1, -1 is raised to 0, and 0.5 passes through.
    vn_atom three[3];
    atom_setfloat(&three[0], 2.0);
    atom_setlong(&three[1], -1);
    atom_setfloat(&three[2], 0.5);
    EXPECT_EQ(object_attr_setvalueof(&x->ob, color, 3, three), VN_ERR_NONE);
    EXPECT_EQ(object_attr_getjrgba(&x->ob, color, &c), VN_ERR_NONE);
    EXPECT_EQ(c.red, 1.0);
    EXPECT_EQ(c.green, 0.0);
    EXPECT_EQ(c.blue, 0.5);
    EXPECT_EQ(c.alpha, 1.0);  // three values: opaque

    // The first value is a valid number and the second a word. A setter that stored as it went
    // would already have changed red to 0.1; the write has to be refused as a whole. A count of
    // two is refused as well.
    vn_atom bad[4];
    atom_setfloat(&bad[0], 0.1);
    atom_setsym(&bad[1], gensym("red"));
    atom_setfloat(&bad[2], 0.1);
    atom_setfloat(&bad[3], 0.1);
    EXPECT_EQ(object_attr_setvalueof(&x->ob, color, 4, bad), VN_ERR_BAD_ARG);
    EXPECT_EQ(object_attr_setvalueof(&x->ob, color, 2, bad), VN_ERR_BAD_ARG);
    EXPECT_EQ(object_attr_getjrgba(&x->ob, color, &c), VN_ERR_NONE);
    EXPECT_EQ(c.red, 1.0);  // refused writes left it as it was
    EXPECT_EQ(c.blue, 0.5);

    EXPECT_EQ(object_attr_getjrgba(&x->ob, gensym("nosuch"), &c), VN_ERR_NOT_FOUND);
    // c still held alpha 1 from the read before, so the zero shows that a failed read clears the
    // colour and does not leave old values behind.
    EXPECT_EQ(c.alpha, 0.0);  // transparent black on failure
    object_free(&x->ob);
}

// A getter that answers in a list of its own, five values long, as a colour with a name after
// it might: the reader of colours takes the first four and frees the list.
vn_err five_values(vn_object *, vn_object *, long *argc, vn_atom **argv) {
    // Allocated with sysmem_newptr and handed over through argv. Once the getter answers
    // VN_ERR_NONE the list belongs to the caller, which has to free it.
    auto *list = reinterpret_cast<vn_atom *>(sysmem_newptr(5 * long(sizeof(vn_atom))));
    // Leaves before argc and argv are touched, so a caller is never given a count without a list.
    if (!list) return VN_ERR_OUT_OF_MEM;
    for (int i = 0; i < 4; ++i) atom_setfloat(&list[i], 0.25 * (i + 1));
    atom_setsym(&list[4], gensym("named"));
    *argc = 5;
    *argv = list;
    return VN_ERR_NONE;
}

TEST(GraphicsColours, AGetterWithAListOfItsOwnIsReadAndFreed) {
    static vn_class *k = [] {
        vn_class *c = class_new("graphics_ownlist", reinterpret_cast<vn_method>(+[](vn_symbol *, long, vn_atom *) -> void * {
                                    return nullptr;
                                }),
                                nullptr, sizeof(painted), nullptr, 0, VN_ARG_GIMME, VN_ARG_END);
        // The getter ignores the object and builds its own answer, so the offset is 0 and there is
        // no setter. The instance size is borrowed from painted, though its color field plays no
        // part here.
        class_addattr(c, attribute_new("color", gensym("float64"), 0, five_values, nullptr));
        return c;
    }();
    auto *x = reinterpret_cast<painted *>(object_alloc(k));
    ASSERT_NE(x, nullptr);
    vn_rgba c{};
    // Five values with a word among them are no colour; the list is freed all the same
    // (the sanitizer pass sees a leak otherwise).
    EXPECT_EQ(object_attr_getjrgba(&x->ob, gensym("color"), &c), VN_ERR_NOT_FOUND);
    object_free(&x->ob);
}

TEST(GraphicsCalls, EveryCallTakesNull) {
    vn_rgba c{1, 1, 1, 1};
    // Values other than zero, so that the check after the conversion can tell an untouched point
    // from a cleared one.
    double x = 3, y = 4;
    jgraphics_destroy(nullptr);
    jgraphics_surface_destroy(nullptr);
    jgraphics_save(nullptr);
    jgraphics_restore(nullptr);
    jgraphics_set_source_jrgba(nullptr, &c);
    jgraphics_set_source(nullptr, nullptr);
    jgraphics_set_source_surface(nullptr, nullptr, 0, 0);
    jgraphics_rectangle(nullptr, 0, 0, 1, 1);
    jgraphics_rectangle_fill_fast(nullptr, 0, 0, 1, 1);
    jgraphics_move_to(nullptr, 0, 0);
    jgraphics_line_to(nullptr, 1, 1);
    jgraphics_fill(nullptr);
    jgraphics_stroke(nullptr);
    jgraphics_set_line_width(nullptr, 1);
    jgraphics_pattern_destroy(nullptr);
    jgraphics_pattern_add_color_stop_rgba(nullptr, 0, 1, 1, 1, 1);
    jgraphics_pattern_add_color_for_proportion(nullptr, 0.5);
    jgraphics_identity_matrix(nullptr);
    jgraphics_scale(nullptr, 2, 2);
    jgraphics_translate(nullptr, 1, 1);
    jgraphics_device_to_user(nullptr, &x, &y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    jfont_destroy(nullptr);
    jtextlayout_destroy(nullptr);
    jtextlayout_settextcolor(nullptr, &c);
    jtextlayout_set(nullptr, "x", nullptr, 0, 0, 1, 1, 1, 1);
    jtextlayout_draw(nullptr, nullptr);
    // c is both the second colour and the output, so the check below shows that a null first
    // colour leaves the output as it was.
    jgraphics_jrgba_overlay(nullptr, &c, &c);
    EXPECT_EQ(c.red, 1);
    EXPECT_EQ(patcherview_get_jgraphics(nullptr), nullptr);  // not during a paint
    EXPECT_EQ(jgraphics_image_surface_get_width(nullptr), 0);
    // Starts away from 0, because a failed lock must also set the stride to 0 and not merely
    // answer null.
    long stride = 7;
    EXPECT_EQ(jgraphics_image_surface_lockpixels(nullptr, &stride), nullptr);
    EXPECT_EQ(stride, 0);
    jgraphics_image_surface_unlockpixels(nullptr);
    // Valid objects given null partners draw nothing and stay usable.
    Picture p = host_picture([](vn_graphics *g) {
        // cairo errors stick: a context in an error state ignores all later drawing. The red pixel
        // drawn at the end therefore shows that none of these null arguments put it in that state.
        jgraphics_set_source(g, nullptr);
        jgraphics_set_source_surface(g, nullptr, 0, 0);
        jgraphics_set_source_jrgba(g, nullptr);
        jtextlayout_draw(nullptr, g);
        jgraphics_set_source_jrgba(g, &kRed);
        jgraphics_rectangle_fill_fast(g, 0, 0, 1, 1);
    });
    EXPECT_TRUE(pixel_is(p, 0, 0, Rgba8{255, 0, 0, 255}));
}

}  // namespace
