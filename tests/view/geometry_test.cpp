// geometry_test.cpp: where indexes and values lie in a view and back, element edges, the zoom
// with its two-step clamp, scrolling, the offset message, the zoomed state, the visible
// windows, the transform the pointer goes through, and the guard on a range the view cannot
// divide by.
#include "tests/view/support.h"

#include "support/numbers.h"

#include <cmath>
#include <limits>

using namespace viewtest;

namespace {

// Only the three fields that shape a mapping are set. The braces zero the rest, so there are no
// values behind this table and it serves for arithmetic on frames alone.
tabledata store_of(int32_t size, int32_t range, bool issigned) {
    tabledata d{};
    d.size = size;
    d.range = range;
    d.issigned = issigned ? 1 : 0;
    return d;
}

}  // namespace

// 128 elements over 160 pixels are 1.25 pixels each, so 80 / 1.25 gives 64, and 1.24 is still in
// element 0 while 1.25 starts element 1. The right edge, 160, would be index 128 and is held to
// 127, as is anything beyond it; a negative x gives 0.
TEST(ViewGeometry, IndexUnderX) {
    tabledata d = store_of(128, 128, false);
    grafel_frame f = grafel_frame_make(160, 145, &d);
    const struct {
        double x;
        int32_t index;
    } cases[] = {{80, 64}, {160, 127}, {500, 127}, {-3, 0}, {0, 0}, {1.25, 1}, {1.24, 0}, {158.75, 127}};
    for (const auto &k : cases) EXPECT_EQ(grafel_x_to_index(f, k.x), k.index) << "x " << k.x;
    EXPECT_DOUBLE_EQ(grafel_index_to_x(f, 64), 80.0);
    // The way back is not held to the last element: index 128, one past the end, gives the right
    // edge of the box.
    EXPECT_DOUBLE_EQ(grafel_index_to_x(f, 128), 160.0);
}

// Values grow upwards while y grows downwards. Unsigned, one pixel is one value and the top edge
// is held to range - 1, here 127. Signed, 128 pixels cover -128 to 128, two values per pixel, and
// the top edge does reach 128. Fractions round down, not toward zero: y 64.1 is value -0.2 and
// gives -1, while 63.9 is 0.2 and gives 0.
TEST(ViewGeometry, ValueUnderY) {
    tabledata u = store_of(128, 128, false), s = store_of(128, 128, true);
    grafel_frame fu = grafel_frame_make(160, 128, &u), fs = grafel_frame_make(160, 128, &s);
    const struct {
        const grafel_frame *f;
        double y;
        int32_t value;
    } cases[] = {
        {&fu, 0, 127},   {&fu, 128, 0},  {&fu, 64, 64},   {&fu, -50, 127}, {&fu, 500, 0},
        {&fs, 0, 128},   {&fs, 128, -128}, {&fs, 64, 0},  {&fs, -1, 128},  {&fs, 129, -128},
        {&fs, 63.9, 0},  {&fs, 64.1, -1},
    };
    for (const auto &k : cases)
        EXPECT_EQ(grafel_y_to_value(*k.f, k.y), k.value) << (k.f->issigned ? "signed" : "unsigned") << " y " << k.y;
    EXPECT_DOUBLE_EQ(grafel_value_to_y(fu, 128), 0.0);
    EXPECT_DOUBLE_EQ(grafel_value_to_y(fu, 0), 128.0);
    EXPECT_DOUBLE_EQ(grafel_value_to_y(fs, 0), 64.0);
    EXPECT_DOUBLE_EQ(grafel_value_to_y(fs, -128), 128.0);
    EXPECT_DOUBLE_EQ(grafel_value_to_y(fs, 128), 0.0);
}

// The edges are rounded, not the widths: 160 / 3 puts them at 0, 53.33, 106.67 and 160, which
// become 0, 53, 107 and 160. The middle element takes the spare pixel, and the elements meet
// without a gap or an overlap.
TEST(ViewGeometry, ElementsShareTheWidthInWholeUnits) {
    tabledata d = store_of(3, 128, false);
    grafel_frame f = grafel_frame_make(160, 145, &d);
    const double left[] = {0, 53, 107}, width[] = {53, 54, 53};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(grafel_element_left(f, i), left[i]) << i;
        EXPECT_EQ(grafel_element_width(f, i), width[i]) << i;
    }
}

TEST(ViewGeometry, RangeAndBoxTheViewCannotDivideByAreGuarded) {
    // A store with no range or a negative one, and a box of no size: every mapping answers a
    // number, and the indexes and values stay in their ranges.
    for (int32_t r : {0, -5, INT32_MIN}) {
        for (bool sg : {false, true}) {
            tabledata d = store_of(10, r, sg);
            grafel_frame f = grafel_frame_make(0, 0, &d);
            // The frame carries a range of 1 in place of the one it cannot use, which is why the
            // values below may only lie from 0, or -1 when signed, to 1.
            EXPECT_EQ(f.r, 1);
            int32_t i = grafel_x_to_index(f, 5);
            EXPECT_GE(i, 0);
            EXPECT_LE(i, 9);
            int32_t v = grafel_y_to_value(f, 5);
            EXPECT_GE(v, sg ? -1 : 0);
            EXPECT_LE(v, 1);
            grafel_frame g = grafel_frame_make(160, 100, &d);
            EXPECT_TRUE(std::isfinite(grafel_value_to_y(g, 7))) << r;
        }
    }
    // The signed span here is twice INT32_MAX, too wide for 32 bits, so the mapping must not
    // compute it in int32_t. The bottom edge is the negated range, one above INT32_MIN.
    tabledata big = store_of(10, INT32_MAX, true);
    grafel_frame f = grafel_frame_make(160, 100, &big);
    EXPECT_EQ(grafel_y_to_value(f, 0), INT32_MAX);
    EXPECT_EQ(grafel_y_to_value(f, 100), -INT32_MAX);
}

// A zoom in multiplies by 1.2 and a zoom out by 0.8, so the two do not cancel: in, in, out leaves
// 1.152, and a result below 1 becomes 1. The x and y factors are held separately.
TEST(ViewZoom, MessagesAndTheTwoStepClamp) {
    const struct {
        std::vector<const char *> msgs;
        double zx, zy;
    } cases[] = {
        {{"zoom_in"}, 1.2, 1.2},
        {{"zoom_out"}, 1, 1},
        {{"zoom_in", "zoom_out"}, 1, 1},  // 0.96 is taken back to 1
        {{"zoom_in", "zoom_in", "zoom_out"}, 1.2 * 1.2 * 0.8, 1.2 * 1.2 * 0.8},
        {{"zoom_x_in", "zoom_x_in"}, 1.44, 1},
        {{"zoom_y_in"}, 1, 1.2},
        {{"zoom_y_in", "zoom_y_out"}, 1, 1},
        {{"zoom_x_in", "zoom_y_in", "zoom_x_out"}, 1, 1.2},
    };
    for (const auto &k : cases) {
        View v;
        for (const char *m : k.msgs) v.send(m);
        EXPECT_DOUBLE_EQ(v.x()->zoomx, k.zx) << k.msgs.size() << " " << k.msgs.back();
        EXPECT_DOUBLE_EQ(v.x()->zoomy, k.zy) << k.msgs.size() << " " << k.msgs.back();
        // Offsets are fractions of the whole width. At zoom z the box shows 1/z of the table, so
        // an offset may run from 1/z - 1, the far end, to 0, the start; at 1.2 the lower limit is
        // about -0.167.
        EXPECT_GE(v.x()->offsetx, 1 / v.x()->zoomx - 1);
        EXPECT_LE(v.x()->offsetx, 0);
    }
}

TEST(ViewZoom, ZoomingOutMovesTheOffsetsBackWithin) {
    View v;
    v.send("zoom_x_in");
    v.send("zoom_x_in");
    // At zoom 1.44 the limit is about -0.306, so -0.3 is within it. The next step moves the limit
    // to about -0.132 and has to pull the offset along.
    v.send("offset -0.3 0");
    EXPECT_DOUBLE_EQ(v.x()->offsetx, -0.3);
    v.send("zoom_x_out");  // 1.152: the limit is now 1/1.152 - 1
    EXPECT_DOUBLE_EQ(v.x()->offsetx, 1 / (1.44 * 0.8) - 1);
    v.send("zoom_x_out");  // 0.9216: back to 1, offset 0
    EXPECT_EQ(v.x()->zoomx, 1.0);
    EXPECT_EQ(v.x()->offsetx, 0.0);
    v.send("offset 0.5 0.5");  // not clamped by the message
    v.send("zoom_in");         // but by the next zoom
    EXPECT_EQ(v.x()->offsetx, 0.0);
    EXPECT_EQ(v.x()->offsety, 0.0);
}

// A scroll adds to the offsets and stops at the limits, so a step of -1 at zoom 1.2 ends at about
// -0.167. At zoom 1 both limits are 0 and nothing can scroll.
TEST(ViewZoom, ScrollStaysWithinTheTable) {
    View v;
    v.send("zoom_in");
    grafel_scroll(v.x(), -1, -1);
    EXPECT_DOUBLE_EQ(v.x()->offsetx, 1 / 1.2 - 1);
    EXPECT_DOUBLE_EQ(v.x()->offsety, 1 / 1.2 - 1);
    grafel_scroll(v.x(), 1, 1);
    EXPECT_EQ(v.x()->offsetx, 0.0);
    EXPECT_EQ(v.x()->offsety, 0.0);
    View flat("", "flat");
    grafel_scroll(flat.x(), -0.5, 0.5);
    EXPECT_EQ(flat.x()->offsetx, 0.0);
    EXPECT_EQ(flat.x()->offsety, 0.0);
}

// The message takes exactly two numbers. With none, one or three it sets both offsets to 0 and
// still redraws once. The pair 0 and -1 is kept although an unzoomed view has no room to scroll.
TEST(ViewZoom, OffsetMessage) {
    const struct {
        const char *msg;
        double ox, oy;
    } cases[] = {
        {"offset -0.1 -0.2", -0.1, -0.2}, {"offset 0 -1", 0.0, -1.0}, {"offset", 0, 0},
        {"offset -0.1 -0.2 -0.3", 0, 0},  {"offset -0.4", 0, 0},
    };
    for (const auto &k : cases) {
        View v;
        // Starting from 0.7 tells a message that resets the offsets from one that leaves them
        // alone.
        v.x()->offsetx = v.x()->offsety = 0.7;
        v.redraws();
        v.send(k.msg);
        EXPECT_DOUBLE_EQ(v.x()->offsetx, k.ox) << k.msg;
        EXPECT_DOUBLE_EQ(v.x()->offsety, k.oy) << k.msg;
        EXPECT_EQ(v.redraws(), 1) << k.msg;
    }
    View v;
    v.send("offset -0.1 -0.2");
    v.send("offset foo -0.5");  // the first is no number: the offsets stay
    EXPECT_DOUBLE_EQ(v.x()->offsetx, -0.1);
    EXPECT_DOUBLE_EQ(v.x()->offsety, -0.2);
}

// Zoom in either direction alone is enough for the answer to be 1.
TEST(ViewZoom, CanZoomOut) {
    View v;
    auto can = reinterpret_cast<vn_canzoom_fn>(object_getmethod(v.obj(), gensym("canzoomout")));
    ASSERT_NE(can, nullptr);
    EXPECT_EQ(can(v.obj()), 0);
    v.send("zoom_y_in");
    EXPECT_EQ(can(v.obj()), 1);
    v.send("zoom_y_out");
    EXPECT_EQ(can(v.obj()), 0);
}

TEST(ViewZoom, AZoomWhoseTransformHasNoInverseIsNotTaken) {
    View v;
    // Unchecked, 1.2 to the power 5000 would overflow a double. The product of both zooms must
    // stay finite too, so equal zooms stop near 1e154, and the 5000 steps out are more than enough
    // to return to 1.
    for (int i = 0; i < 5000; ++i) v.send("zoom_in");
    EXPECT_TRUE(std::isfinite(v.x()->zoomx * v.x()->zoomy));
    EXPECT_GT(v.x()->zoomx, 1e100);
    for (int i = 0; i < 5000; ++i) v.send("zoom_out");
    EXPECT_EQ(v.x()->zoomx, 1.0);
    // The pointer's context still converts: the view maps the box's pixels as at first.
    v.send("zoom_x_in");
    grafel_frame f = grafel_frame_of(v.x(), patcherview());
    double px = 60, py = 30;
    grafel_pointer_to_view(v.x(), f, &px, &py);
    // 60 / 1.2 is 50 with the offset at 0; y is not zoomed and stays 30.
    EXPECT_DOUBLE_EQ(px, 50.0);
    EXPECT_DOUBLE_EQ(py, 30.0);
}

TEST(ViewZoom, InfiniteOffsetsAreRefused) {
    View v;
    Console c;
    v.send("offset 1e999 0");
    EXPECT_EQ(v.x()->offsetx, 0.0);
    ASSERT_EQ(c.lines.size(), 1u);
    EXPECT_EQ(c.lines[0], "error v: offset: the first value is not a finite number");
}

// At zoom 2 half of the 128 elements show. Offset -0.25 starts them at 0.25 * 128 = 32 and the
// right edge falls on 96; at -0.5 that edge would be 128 and is held to 127.
TEST(ViewGeometry, VisibleWindows) {
    View v("@size 128 @range 128");
    grafel *x = v.x();
    grafel_frame f = grafel_frame_of(x, patcherview());
    x->zoomx = 2;
    x->offsetx = -0.25;
    EXPECT_EQ(grafel_firstvisible(x, f), 32);
    EXPECT_EQ(grafel_lastvisible(x, f), 96);
    x->offsetx = -0.5;
    EXPECT_EQ(grafel_lastvisible(x, f), 127);
    x->offsetx = -1e300;  // only the offset message can set such a value
    // The first index is saturated to 32 bits but not held to the table, so it can lie past the
    // last element.
    EXPECT_EQ(grafel_firstvisible(x, f), INT32_MAX);
    const struct {
        bool issigned;
        double offsety;
        int32_t lo, hi;
    } cases[] = {{false, 0, 64, 127}, {true, 0, 0, 127}, {true, -0.5, -128, 0}};
    for (const auto &k : cases) {
        x->t.store->issigned = k.issigned;
        x->zoomy = 2;
        x->offsety = k.offsety;
        int32_t lo = 0, hi = 0;
        // The frame is made again for each case because it holds the sign setting, which has just
        // changed in the store.
        grafel_valuewindow(x, grafel_frame_of(x, patcherview()), &lo, &hi);
        EXPECT_EQ(lo, k.lo) << k.issigned << " " << k.offsety;
        EXPECT_EQ(hi, k.hi) << k.issigned << " " << k.offsety;
    }
}

TEST(ViewGeometry, PointerGoesThroughTheTransform) {
    View v;  // 160 by 145
    grafel *x = v.x();
    grafel_frame f = grafel_frame_of(x, patcherview());
    const struct {
        double zx, zy, ox, oy, px, py, vx, vy;
    } cases[] = {
        {1, 1, 0, 0, 40, 20, 40, 20},
        {1, 1, -0.25, -0.25, 40, 20, 40, 20},  // not zoomed: no translation
        {2, 2, -0.25, -0.5, 0, 0, 40, 72.5},
        {1.2, 1, -0.1, 0, 60, 30, 66, 30},     // zoomed in x alone still translates
    };
    for (const auto &k : cases) {
        // The fields are written with no message sent, so the conversion must take up the current
        // zoom and offsets when it is called.
        x->zoomx = k.zx, x->zoomy = k.zy, x->offsetx = k.ox, x->offsety = k.oy;
        double px = k.px, py = k.py;
        grafel_pointer_to_view(x, f, &px, &py);
        EXPECT_NEAR(px, k.vx, 1e-9) << k.zx << " " << k.ox;
        EXPECT_NEAR(py, k.vy, 1e-9) << k.zy << " " << k.oy;
    }
}

// The narrowing that visible indexes and the editor's saved window rectangle both go through:
// toward zero, saturated at each end, NaN as 0, whatever lies just inside or past a bound.
TEST(ViewGeometry, DoublesNarrowTo32BitsTowardZeroAndSaturate) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double v;
        int32_t want;
    } cases[] = {
        {0.0, 0},           {-0.0, 0},          {2.9, 2},           {-2.9, -2},
        {2147483646.5, 2147483646},             {2147483647.0, INT32_MAX},
        {2147483647.9, INT32_MAX},              {4e9, INT32_MAX},   {inf, INT32_MAX},
        {-2147483647.5, -2147483647},           {-2147483648.0, INT32_MIN},
        {-2147483648.9, INT32_MIN},             {-4e9, INT32_MIN},  {-inf, INT32_MIN},
        {std::nan(""), 0},
    };
    for (const auto &c : cases) EXPECT_EQ(trunc32(c.v), c.want) << c.v;
    EXPECT_EQ(clamp32(vn_int{1} << 40), INT32_MAX);
    EXPECT_EQ(clamp32(-(vn_int{1} << 40)), INT32_MIN);
    EXPECT_EQ(clamp32(-5), -5);
    // Unlike clamp32, this one keeps the low 32 bits and drops the rest, so 2^32 + 7 gives 7 and
    // not INT32_MAX.
    EXPECT_EQ(commontable_low32((vn_int{1} << 32) + 7), 7);
}
