// Painting a view: where each element, point, shadow, line, band, marker and hint lands, pixel
// for pixel where the rules fix it, and whole pictures against references.
#include "tests/view/paint_fixture.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

using namespace testpic;
using painttest::grafel_args;
using painttest::paint;
using painttest::put;
using viewtest::View;

const Rgba8 kBlack{0, 0, 0, 255};

// A colour drawn with alpha a over an opaque background, as 8-bit compositing gives it
// (within a unit or two).
Rgba8 over(double r, double g, double b, double a, Rgba8 bg) {
    auto mix = [&](double c, uint8_t under) { return c * a + (under / 255.0) * (1 - a); };
    return rgba8(mix(r, bg.r), mix(g, bg.g), mix(b, bg.b), 1);
}

// The pixels of a row from x0 up to x1 (exclusive) that differ from the background.
std::string row_marks(const Picture &p, int y, int x0, int x1, Rgba8 bg) {
    std::string s;
    for (int x = x0; x < x1; ++x) s += p.at(x, y) == bg ? '.' : '#';
    return s;
}

// The bounding box of the pixels that differ between two pictures of one size.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};
Box differing(const Picture &a, const Picture &b) {
    Box box;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (!(a.at(x, y) == b.at(x, y))) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

void show_hint(const View &v, const char *text) {
    std::strcpy(v.x()->hinttext, text);
    v.x()->hintvisible = 1;
}

TEST(Paint, UnsignedValuesOnTheirBands) {
    View v(grafel_args(160, 128, "@size 2 @range 128"));
    put(v, {0, 127});
    Picture p = paint(v);
    const Rgba8 bg = p.at(100, 64);
    EXPECT_LE(channel_difference(bg, rgba8(0.93, 0.93, 0.93, 1)), 1) << bg;
    // Element 0 is 79 wide (a gap of 1 after it), value 0 in the band 127 to 128.
    EXPECT_TRUE(rect_is(p, 0, 127, 79, 1, kBlack));
    EXPECT_TRUE(rect_is(p, 0, 0, 79, 127, bg));
    EXPECT_TRUE(rect_is(p, 79, 0, 1, 128, bg));
    // Element 1, the last, 80 wide, value 127 in the band 0 to 1.
    EXPECT_TRUE(rect_is(p, 80, 0, 80, 1, kBlack));
    EXPECT_TRUE(rect_is(p, 80, 1, 80, 127, bg));
    EXPECT_TRUE(matches_reference(p, "view_paint_unsigned"));
}

TEST(Paint, SignedZeroLineThroughTheBandOfZero) {
    View v(grafel_args(160, 128, "@size 2 @range 64 @signed 1"));
    put(v, {0, 32});
    Picture p = paint(v);
    const Rgba8 bg = p.at(100, 100);
    const Rgba8 line = over(0, 0, 0, 0.3, bg);
    // The zero line covers the row 63 to 64, over the whole width.
    EXPECT_TRUE(rect_is(p, 80, 63, 80, 1, line, 2));
    EXPECT_TRUE(pixel_is(p, 79, 63, line, 2));
    EXPECT_TRUE(rect_is(p, 80, 62, 80, 1, bg));
    EXPECT_TRUE(rect_is(p, 80, 64, 80, 1, bg));
    // Value 0's point covers it too; value 32 is at 31 to 32.
    EXPECT_TRUE(rect_is(p, 0, 63, 79, 1, kBlack));
    EXPECT_TRUE(rect_is(p, 80, 31, 80, 1, kBlack));
}

TEST(Paint, ElementsShareTheWidth) {
    struct Case {
        int n;
        std::string row;  // row 63 of a box 160 wide, every value 64 of 128
    };
    auto elements = [](int n, int width, int gap) {
        // Each element drawn where its edges round, less the gap, the last without.
        std::string s(160, '.');
        for (int i = 0; i < n; ++i) {
            int x = static_cast<int>(i * 160.0 / n + 0.5);
            int w = (i == n - 1) ? 160 - x : width - gap;
            for (int k = 0; k < w; ++k) s[x + k] = '#';
        }
        return s;
    };
    std::string three(160, '#');
    three[52] = three[106] = '.';  // 52, 53 and 53 wide at 0, 53 and 107
    const Case kCases[] = {
        {3, three},
        {40, elements(40, 4, 1)},  // 3 wide with a gap of 1, the last 4 wide
        {160, std::string(160, '#')},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.n);
        View v(grafel_args(160, 128, "@size " + std::to_string(c.n) + " @range 128"));
        put(v, std::vector<int32_t>(c.n, 64));
        Picture p = paint(v);
        const Rgba8 bg = p.at(0, 0);
        EXPECT_EQ(row_marks(p, 63, 0, 160, bg), c.row);
        EXPECT_EQ(row_marks(p, 62, 0, 160, bg), std::string(160, '.'));
        EXPECT_EQ(row_marks(p, 64, 0, 160, bg), std::string(160, '.'));
    }
    View v(grafel_args(160, 128, "@size 40 @range 128"));
    put(v, std::vector<int32_t>(40, 64));
    EXPECT_TRUE(matches_reference(paint(v), "view_paint_forty"));
}

TEST(Paint, ShadowsOnlyWithShadowAlpha) {
    View v(grafel_args(160, 128, "@size 2 @range 128"));
    put(v, {64, 96});
    Picture plain = paint(v);
    const Rgba8 bg = plain.at(0, 0);
    EXPECT_TRUE(rect_is(plain, 0, 64, 79, 64, bg));
    v.setattr("shadowalpha", "0.6");
    v.setattr("shadowblend", "0.2");
    v.setattr("shadowproportion", "0.3");
    Picture shaded = paint(v);
    // From under each point down to the bottom edge, never above the point nor in the gap.
    for (int y : {64, 100, 127}) {
        EXPECT_NE(shaded.at(40, y), bg) << y;
        EXPECT_NE(shaded.at(40, y), kBlack) << y;
    }
    EXPECT_TRUE(rect_is(shaded, 0, 0, 79, 63, bg));
    EXPECT_TRUE(rect_is(shaded, 79, 0, 1, 128, bg));
    EXPECT_TRUE(rect_is(shaded, 0, 63, 79, 1, kBlack));
    EXPECT_NE(shaded.at(120, 40), bg);
    EXPECT_TRUE(rect_is(shaded, 80, 0, 80, 31, bg));
    EXPECT_TRUE(matches_reference(shaded, "view_paint_shadows"));
}

TEST(Paint, SignedShadowsReachTheMiddleLine) {
    View v(grafel_args(160, 128, "@size 2 @range 64 @signed 1 @shadowalpha 0.7"));
    put(v, {32, -32});
    Picture p = paint(v);
    const Rgba8 bg = p.at(40, 10);
    // Above the middle for a positive value: point at 31, shadow 32 to 64.
    EXPECT_TRUE(rect_is(p, 0, 31, 79, 1, kBlack));
    for (int y : {32, 50, 63}) EXPECT_NE(p.at(40, y), bg) << y;
    EXPECT_TRUE(rect_is(p, 0, 64, 79, 64, bg));
    // Below it for a negative one: shadow 64 to 96, point at 95.
    EXPECT_TRUE(rect_is(p, 80, 0, 80, 63, bg));
    for (int y : {64, 80, 94}) EXPECT_NE(p.at(120, y), bg) << y;
    EXPECT_TRUE(rect_is(p, 80, 95, 80, 1, kBlack));
    EXPECT_TRUE(rect_is(p, 80, 96, 80, 32, bg));
    EXPECT_TRUE(matches_reference(p, "view_paint_signed_shadows"));
}

// A value far outside the range of a small box lies millions of rows away, past what the host
// can draw: its point shows nothing, and its shadow covers the box's rows or none of them as
// the side it lies on says, zoomed or not.
TEST(Paint, ValuesFarOutsideTheRangeStayOutsideTheBox) {
    View v(grafel_args(128, 2, "@size 2 @range 337 @shadowalpha 0.5 @bgcolor 0 0 0 0"));
    put(v, {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()});
    for (double zoomy : {1.0, 1.2}) {
        SCOPED_TRACE(zoomy);
        v.x()->zoomy = zoomy;
        Picture p = paint(v);
        EXPECT_TRUE(rect_is(p, 0, 0, 64, 2, Rgba8{0, 0, 0, 0}));  // below the box
        for (int y = 0; y < 2; ++y) {                             // above it
            EXPECT_NE(p.at(100, y).a, 0) << y;
            EXPECT_NE(p.at(100, y), rgba8(0, 0, 0, 1)) << y;  // a shadow, not the point
        }
    }
}

TEST(Paint, HintSizeFromTheHeight) {
    struct Case {
        int height;
        double points;  // 0: no hint
    };
    const Case kCases[] = {{22, 0}, {23, 9}, {300, 14}};
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.height);
        View v(grafel_args(160, c.height, "@size 4 @range 128"));
        Picture without = paint(v);
        show_hint(v, "idx 2 val 117");
        Box text = differing(without, paint(v));
        if (c.points == 0) {
            EXPECT_TRUE(text.empty());
            continue;
        }
        vn_font *f = jfont_create(systemfontname(), 0, 0, c.points);
        double tw = 0, th = 0;
        jfont_text_measure(f, "idx 2 val 117", &tw, &th);
        jfont_destroy(f);
        ASSERT_FALSE(text.empty());
        EXPECT_GE(text.left, 4);
        EXPECT_GE(text.top, 4);
        EXPECT_LE(text.right, 4 + tw);
        EXPECT_LE(text.bottom, 4 + th);
        // Most of the line's height is ink: a smaller font would not reach this far.
        EXPECT_GT(text.bottom - text.top, th / 2);
    }
}

TEST(Paint, SelectionBandAtHalfAlpha) {
    View v(grafel_args(160, 128, "@size 10 @range 128"));
    v.x()->selstart = 2;
    v.x()->selend = 5;
    Picture p = paint(v);
    const Rgba8 bg = p.at(0, 0);
    const Rgba8 band = over(0.35, 0.55, 0.85, 0.5, bg);
    EXPECT_TRUE(rect_is(p, 32, 0, 48, 127, band, 2));
    EXPECT_TRUE(rect_is(p, 31, 0, 1, 127, bg));
    EXPECT_TRUE(rect_is(p, 80, 0, 1, 127, bg));
    // The band lies over the points too, full height.
    EXPECT_TRUE(pixel_is(p, 40, 127, rgba8(0.35 * 0.5, 0.55 * 0.5, 0.85 * 0.5, 1), 2));
    EXPECT_TRUE(matches_reference(p, "view_paint_selection"));
}

// The marker and the preview line, by tool and pointer state.
TEST(Paint, MarkerAndPreviewLine) {
    View v(grafel_args(160, 128, "@size 10 @range 128"));
    put(v, {64, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Picture bare = paint(v);
    const Rgba8 bg = bare.at(100, 10);
    const Rgba8 line = over(0, 0, 0, 0.3, bg);
    grafel *x = v.x();
    x->lastindex = 0;
    x->lastx = 85;    // index 5
    x->lasty = 32.5;  // value 95, its band 32 to 33
    auto state = [&](int32_t tool, int hover, int button, int preview) {
        x->tool = tool;
        x->hover = hover;
        x->buttondown = button;
        x->linepreview = preview;
        return paint(v);
    };
    auto marker = [&](const Picture &p) {
        return channel_difference(p.at(88, 32), line) <= 2 && channel_difference(p.at(80, 32), line) <= 2;
    };
    auto previewed = [&](const Picture &p) {
        // The line from (8.05, 63.5) to (85, 32.5) passes through (46.5, 48).
        return !(p.at(46, 47) == bg) || !(p.at(46, 48) == bg);
    };
    Picture pencil = state(GRAFEL_TOOL_PENCIL, 1, 0, 0);
    EXPECT_TRUE(rect_is(pencil, 80, 32, 15, 1, line, 2));  // element 5 is 15 wide, then its gap
    EXPECT_TRUE(pixel_is(pencil, 95, 32, bg));
    EXPECT_FALSE(previewed(pencil));
    EXPECT_TRUE(marker(state(GRAFEL_TOOL_PENCIL, 1, 0, 1)));
    EXPECT_TRUE(previewed(state(GRAFEL_TOOL_PENCIL, 1, 0, 1)));
    EXPECT_FALSE(marker(state(GRAFEL_TOOL_PENCIL, 1, 1, 0)));  // button held
    EXPECT_FALSE(marker(state(GRAFEL_TOOL_PENCIL, 0, 0, 0)));  // pointer away
    EXPECT_FALSE(marker(state(GRAFEL_TOOL_SELECT, 1, 0, 0)));
    EXPECT_EQ(differing(bare, state(GRAFEL_TOOL_HAND, 1, 0, 1)).empty(), true);
    Picture liner = state(GRAFEL_TOOL_LINE, 1, 0, 0);
    EXPECT_TRUE(marker(liner));
    EXPECT_TRUE(previewed(liner));
    EXPECT_TRUE(previewed(state(GRAFEL_TOOL_LINE, 1, 1, 0)));
    EXPECT_FALSE(previewed(state(GRAFEL_TOOL_LINE, 0, 0, 0)));
    EXPECT_TRUE(matches_reference(liner, "view_paint_line_tool"));
}

// A preview line whose anchor value lies millions of rows outside the box runs toward it as
// one from a few thousand rows away does: straight up (or down) from the pointer, not wrapped
// round past what the host can draw.
TEST(Paint, PreviewLineToAnAnchorFarOutsideTheRange) {
    View v(grafel_args(160, 128, "@size 10 @range 128"));
    grafel *x = v.x();
    x->tool = GRAFEL_TOOL_LINE;
    x->hover = 1;
    x->lastindex = 0;
    x->lastx = 85;
    x->lasty = 64;
    struct Case {
        int32_t far, near;
        int drawn_y, clear_y;  // a row the line crosses at x 85, and one it must not reach
    };
    const Case kCases[] = {{std::numeric_limits<int32_t>::max(), 60000, 20, 100},
                           {std::numeric_limits<int32_t>::min(), -60000, 100, 20}};
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.far);
        put(v, {c.near});
        Picture near = paint(v);
        put(v, {c.far});
        Picture far = paint(v);
        const Rgba8 bg = far.at(150, 2);
        EXPECT_FALSE(far.at(85, c.drawn_y) == bg);
        EXPECT_TRUE(far.at(85, c.clear_y) == bg);
        int worst = 0;
        for (int y = 0; y < far.height; ++y)
            for (int px = 0; px < far.width; ++px)
                worst = std::max(worst, channel_difference(far.at(px, y), near.at(px, y)));
        EXPECT_LE(worst, 8) << "the two lines differ";
    }
}

TEST(Paint, ZoomedViewDrawsFromTheElementBeforeTheFirst) {
    // 100 elements of 1.6 units; at zoom 2.0736 and offset -0.0605 the window starts at view x
    // 9.68, inside element 6 (first visible); element 5 reaches 10 and shows in column 0.
    View v(grafel_args(160, 128, "@size 100 @range 128"));
    for (int k = 0; k < 4; ++k) v.send("zoom_in");
    v.send("offset -0.0605 0");
    std::vector<int32_t> values(100, 0);
    values[6] = 100;
    put(v, values);
    Picture without5 = paint(v);
    values[5] = 100;
    put(v, values);
    Picture with5 = paint(v);
    Box changed = differing(without5, with5);
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.left, 0);
    EXPECT_EQ(changed.right, 0);

    // The hint keeps its place and size whatever the zoom.
    Picture zoomed = paint(v);
    show_hint(v, "6 100");
    Box hint_zoomed = differing(zoomed, paint(v));
    v.send("offset");
    for (int k = 0; k < 4; ++k) v.send("zoom_out");
    ASSERT_EQ(v.x()->zoomx, 1.0);
    v.x()->hintvisible = 0;
    Picture unzoomed = paint(v);
    show_hint(v, "6 100");
    Box hint_unzoomed = differing(unzoomed, paint(v));
    EXPECT_EQ(hint_zoomed.left, hint_unzoomed.left);
    EXPECT_EQ(hint_zoomed.top, hint_unzoomed.top);
    EXPECT_EQ(hint_zoomed.right, hint_unzoomed.right);
    EXPECT_EQ(hint_zoomed.bottom, hint_unzoomed.bottom);
}

// Zoomed in 200 steps, an element, the selection band and the background reach billions of
// pixels beyond the box, past what the host can draw: each is cut at a margin beyond it, so
// that what shows is what the same spot shows unzoomed (background; background under the
// band), not what wrapped round. The hand scrolls there as anywhere.
TEST(Paint, ZoomedFarInShowsWhatLiesThere) {
    View v(grafel_args(300, 200, "@size 64 @range 128 @shadowalpha 0.5"));
    std::vector<int32_t> values(64);
    for (int i = 0; i < 64; ++i) values[static_cast<size_t>(i)] = (i * 37) % 128;
    put(v, values);
    v.x()->selstart = 13;
    v.x()->selend = 43;
    const Picture unzoomed = paint(v);
    for (int k = 0; k < 200; ++k) v.send("zoom_in");
    v.send("handtool");
    v.mouse("mousedown", 150, 100);
    v.mouse("mousedrag", 100, 80);
    v.mouse("mouseup", 100, 80);
    struct Spot {
        const char *what;
        double offset;  // both axes, as "offset" sets them
        int x, y;       // the same spot unzoomed
    } kSpots[] = {
        {"the top left corner: background", 0, 0, 0},
        {"inside element 32, above its point, under the band", -0.51, 153, 102},
    };
    for (const Spot &s : kSpots) {
        SCOPED_TRACE(s.what);
        v.send("offset " + std::to_string(s.offset) + " " + std::to_string(s.offset));
        const Picture p = paint(v);
        EXPECT_TRUE(rect_is(p, 0, 0, 300, 200, unzoomed.at(s.x, s.y), 1));
    }
}

TEST(Paint, ZoomedCurveWithShadows) {
    View v(grafel_args(160, 128, "@size 64 @range 128 @shadowalpha 0.5 @shadowblend 0.3"));
    std::vector<int32_t> curve(64);
    for (int i = 0; i < 64; ++i) curve[i] = static_cast<int32_t>(63.5 + 63 * std::sin(i * M_PI / 32));
    put(v, curve);
    for (int k = 0; k < 3; ++k) v.send("zoom_in");
    v.send("offset -0.2 -0.1");
    EXPECT_TRUE(matches_reference(paint(v), "view_paint_zoomed"));
}

// Ten million values of noise in 200 columns, their spread rising from nothing at the ends
// to the whole range in the middle: one value of each column shows without the envelope, the
// whole spread with it, the shadow below the largest. At one value per column or fewer, the
// envelope changes nothing.
TEST(Paint, EnvelopeShowsTheWholeSpreadOfABigTable) {
    View v(grafel_args(200, 100, "@size 10000000 @range 1000 @shadowalpha 0.5"));
    const int32_t n = v.store()->size;
    ASSERT_EQ(n, 10000000);
    std::mt19937 rng(10);
    std::uniform_int_distribution<int32_t> noise(-500, 499);
    for (int32_t i = 0; i < n; ++i)
        v.store()->values[i] = 500 + static_cast<int32_t>(noise(rng) * std::sin(M_PI * i / n));
    const Picture off = paint(v);
    ASSERT_EQ(object_attr_setlong(v.obj(), gensym("envelope"), 1), VN_ERR_NONE);
    const Picture on = paint(v);
    EXPECT_TRUE(matches_reference(on, "view_paint_envelope"));
    auto points = [](const Picture &p, int x) {
        int k = 0;
        for (int y = 0; y < 100; ++y) k += p.at(x, y) == kBlack;
        return k;
    };
    for (int x = 0; x < 200; ++x) {
        SCOPED_TRACE(x);
        // Without it, one value: a point of one row, or of two it covers in part.
        EXPECT_LE(points(off, x), 2);
        // With it, the rows of the column's spread, 1000 values of it in the middle: from
        // 500 - 500 sin to 500 + 500 sin, give or take a row at either end.
        const double s = std::sin(M_PI * (x + 0.5) / 200);
        EXPECT_NEAR(points(on, x), 100 * s, 100 * std::sin(M_PI / 200) + 2.5);
    }
    EXPECT_EQ(on.at(100, 0), kBlack);
    EXPECT_EQ(on.at(100, 98), kBlack);
    // At the ends, the shadow of the largest value below a short bar.
    EXPECT_FALSE(on.at(1, 80) == kBlack);
    EXPECT_FALSE(on.at(1, 80) == on.at(1, 20));
    ASSERT_EQ(object_attr_setlong(v.obj(), gensym("envelope"), 0), VN_ERR_NONE);
    EXPECT_EQ(paint(v).pixels, off.pixels);

    View few(grafel_args(200, 100, "@size 150 @range 1000 @shadowalpha 0.4 @signed 1"), "few");
    for (int32_t i = 0; i < 150; ++i) few.store()->values[i] = noise(rng) * 2;
    const Picture before = paint(few);
    ASSERT_EQ(object_attr_setlong(few.obj(), gensym("envelope"), 1), VN_ERR_NONE);
    EXPECT_EQ(paint(few).pixels, before.pixels);
}

TEST(Paint, ColoursFromTheAttributesAtEachPaint) {
    View v(grafel_args(160, 128, "@size 2 @range 64 @signed 1"));
    put(v, {32, -32});
    ASSERT_EQ(v.setattr("bgcolor", "1 0 0 1"), VN_ERR_NONE);
    ASSERT_EQ(v.setattr("pointcolor", "0 0 1 1"), VN_ERR_NONE);
    ASSERT_EQ(v.setattr("linecolor", "0 1 0 1"), VN_ERR_NONE);
    ASSERT_EQ(v.setattr("selectioncolor", "1 1 1 1"), VN_ERR_NONE);
    ASSERT_EQ(v.setattr("textcolor", "0 0 0 1"), VN_ERR_NONE);
    v.x()->selstart = 1;
    v.x()->selend = 2;
    Picture p = paint(v);
    EXPECT_TRUE(pixel_is(p, 40, 10, rgba8(1, 0, 0, 1)));
    EXPECT_TRUE(pixel_is(p, 40, 31, rgba8(0, 0, 1, 1)));       // value 32 at 31 to 32
    EXPECT_TRUE(pixel_is(p, 40, 63, rgba8(0, 1, 0, 1)));       // the zero line
    EXPECT_TRUE(pixel_is(p, 120, 10, rgba8(1, 0.5, 0.5, 1), 2));  // white at half alpha
    // A transparent background leaves the box transparent where nothing else is drawn.
    ASSERT_EQ(v.setattr("bgcolor", "0 0 0 0"), VN_ERR_NONE);
    v.x()->selstart = -1;
    Picture clear = paint(v);
    EXPECT_TRUE(pixel_is(clear, 40, 10, Rgba8{0, 0, 0, 0}));
    EXPECT_TRUE(pixel_is(clear, 40, 31, rgba8(0, 0, 1, 1)));
}

TEST(Paint, EachAllocationFailingInTurnDrawsLessAndLeaksNothing) {
    View v(grafel_args(160, 128, "@size 10 @range 64 @signed 1 @shadowalpha 0.5"));
    put(v, {40, -20, 0, 10, 64, -64, 5, 30, -30, 2});
    grafel *x = v.x();
    x->selstart = 2;
    x->selend = 6;
    x->tool = GRAFEL_TOOL_LINE;
    x->hover = 1;
    x->lastx = 120;
    x->lasty = 40;
    show_hint(v, "7 30");
    const Picture full = paint(v);  // also fills the font caches, so that counts compare
    const long objects = vorn::graphics_live_objects(), blocks = vorn::mem_live_blocks();
    const long before = vorn::mem_allocation_count();
    paint(v);
    const long count = vorn::mem_allocation_count() - before;
    ASSERT_GE(count, 9);  // the paint context, two surfaces and contexts, two patterns, font, layout
    for (long n = 1; n <= count; ++n) {
        SCOPED_TRACE(n);
        vorn::mem_fail_nth(n);
        paint(v, false);
        vorn::mem_fail_nth(0);
        EXPECT_EQ(vorn::graphics_live_objects(), objects);
        EXPECT_EQ(vorn::mem_live_blocks(), blocks);
    }
    EXPECT_EQ(paint(v).pixels, full.pixels);
}

}  // namespace
