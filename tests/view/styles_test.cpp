// styles_test.cpp: the view's draw styles, labels and grid: where bars, lines and steps land,
// pixel for pixel where the rules fix it; that a column of many elements shows their whole
// extent in every style; the label steps for sizes, zooms and ranges; and whole pictures
// against references.
#include "tests/view/paint_fixture.h"

#include "view/axes.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace testpic;
using painttest::grafel_args;
using painttest::paint;
using painttest::put;
using viewtest::View;

const Rgba8 kBlack{0, 0, 0, 255};

// Whether any pixel of the rectangle differs from c.
bool marked(const Picture &p, int x, int y, int w, int h, Rgba8 c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (!(p.at(i, j) == c)) return true;
    return false;
}

// A 64-value sine, of amplitude a about the middle m.
std::vector<int32_t> sine(double m, double a) {
    std::vector<int32_t> v(64);
    for (int i = 0; i < 64; ++i) v[i] = static_cast<int32_t>(std::lround(m + a * std::sin(2 * M_PI * i / 64)));
    return v;
}

}  // namespace

// Four elements in a box 160 by 100 of range 100: each 40 wide (39 before the gap), value v's
// band from 99 - v to 100 - v.
TEST(ViewStyles, BarsFillFromTheirValueToTheBandOfZero) {
    View v(grafel_args(160, 100, "@size 4 @range 100 @drawstyle 1"));
    put(v, {10, 90, 50, 0});
    Picture p = paint(v);
    const Rgba8 bg = p.at(39, 0);
    EXPECT_TRUE(rect_is(p, 0, 89, 39, 11, kBlack));
    EXPECT_TRUE(rect_is(p, 0, 0, 39, 89, bg));
    EXPECT_TRUE(rect_is(p, 39, 0, 1, 100, bg));  // the gap
    EXPECT_TRUE(rect_is(p, 40, 9, 39, 91, kBlack));
    EXPECT_TRUE(rect_is(p, 80, 49, 39, 51, kBlack));
    EXPECT_TRUE(rect_is(p, 120, 99, 40, 1, kBlack));  // the last, without a gap: value 0's band
    EXPECT_TRUE(rect_is(p, 120, 0, 40, 99, bg));

    // Signed, range 50: value v's band from 49 - v to 50 - v, the zero line through 49 to 50;
    // bars above it for positive values and below it for negative ones, each with its band.
    View s(grafel_args(160, 100, "@size 4 @range 50 @signed 1 @drawstyle 1"), "s");
    put(s, {20, -20, 0, 49});
    Picture q = paint(s);
    EXPECT_TRUE(rect_is(q, 0, 29, 39, 21, kBlack));
    EXPECT_TRUE(rect_is(q, 0, 50, 39, 50, bg));
    EXPECT_TRUE(rect_is(q, 40, 49, 39, 21, kBlack));
    EXPECT_TRUE(rect_is(q, 40, 0, 39, 49, bg));
    EXPECT_TRUE(rect_is(q, 80, 49, 39, 1, kBlack));
    EXPECT_TRUE(rect_is(q, 120, 0, 40, 50, kBlack));
}

TEST(ViewStyles, LinesJoinTheMiddlesAndStepsRunLevelAcrossEachElement) {
    for (int style : {2, 3}) {
        SCOPED_TRACE(style == 2 ? "lines" : "steps");
        View v(grafel_args(160, 100, "@size 4 @range 100 @drawstyle " + std::to_string(style)));
        put(v, {10, 90, 50, 0});
        Picture p = paint(v);
        const Rgba8 bg = p.at(150, 5);
        // No points: the band of element 0's value is empty away from the line.
        if (style == 2) {
            // From (19.5, 89.5) to (59.5, 9.5): through (39.5, 49.5); nothing at the band's ends.
            EXPECT_TRUE(marked(p, 19, 89, 1, 1, bg));
            EXPECT_TRUE(marked(p, 39, 49, 1, 1, bg));
            EXPECT_TRUE(marked(p, 59, 9, 1, 1, bg));
            EXPECT_TRUE(rect_is(p, 0, 88, 8, 3, bg));
            EXPECT_TRUE(rect_is(p, 0, 0, 160, 6, bg));
        } else {
            // Level at 89.5 over 0 to 40, up at x 40 to 9.5, level to 80, down to 49.5 ...
            EXPECT_TRUE(rect_is(p, 1, 89, 38, 1, kBlack));
            EXPECT_TRUE(rect_is(p, 0, 88, 39, 1, bg));
            EXPECT_TRUE(marked(p, 39, 50, 2, 1, bg));
            EXPECT_TRUE(rect_is(p, 41, 9, 38, 1, kBlack));
            EXPECT_TRUE(rect_is(p, 121, 99, 38, 1, kBlack));  // value 0's middle is 99.5
            EXPECT_TRUE(rect_is(p, 0, 0, 160, 8, bg));
        }
    }
}

// 1000 elements over 100 columns, ten a column, their values 20 and 80 in turn: every style
// covers rows 21 to 78 of every column (the middles of 80's and 20's bands are 19.5 and 79.5).
TEST(ViewStyles, AColumnOfManyElementsShowsTheirWholeExtentInEveryStyle) {
    std::vector<int32_t> values(1000);
    for (size_t i = 0; i < values.size(); ++i) values[i] = i % 2 ? 80 : 20;
    for (int style : {1, 2, 3}) {
        SCOPED_TRACE(style);
        View v(grafel_args(100, 100, "@size 1000 @range 100 @drawstyle " + std::to_string(style)));
        put(v, values);
        Picture p = paint(v);
        const Rgba8 bg = p.at(50, 5);
        for (int x = 0; x < 100; ++x)
            for (int y = 21; y <= 78; ++y) ASSERT_FALSE(p.at(x, y) == bg) << x << "," << y;
        EXPECT_TRUE(rect_is(p, 0, 0, 100, 18, bg));
    }
}

// Shadows belong to the points: another style draws the same with and without them.
TEST(ViewStyles, TheShadowIsThePointsAlone) {
    for (int style : {1, 2, 3}) {
        View a(grafel_args(160, 100, "@size 8 @range 8 @drawstyle " + std::to_string(style)));
        View b(grafel_args(160, 100, "@size 8 @range 8 @shadowalpha 0.7 @drawstyle " + std::to_string(style)), "b");
        put(a, {1, 5, 3, 7, 2, 6, 4, 0});
        put(b, {1, 5, 3, 7, 2, 6, 4, 0});
        EXPECT_TRUE(paint(a).pixels == paint(b).pixels) << style;
    }
}

TEST(ViewStyles, StylesAgainstReferences) {
    struct Case {
        const char *name, *args;
        std::vector<int32_t> values;
    } const cases[] = {
        {"view_style_bars", "@size 64 @range 100 @drawstyle 1", sine(50, 45)},
        {"view_style_lines", "@size 64 @range 100 @drawstyle 2", sine(50, 45)},
        {"view_style_steps", "@size 64 @range 100 @drawstyle 3", sine(50, 45)},
        {"view_style_signed_bars", "@size 64 @range 50 @signed 1 @drawstyle 1", sine(0, 40)},
        {"view_style_signed_lines", "@size 64 @range 50 @signed 1 @drawstyle 2", sine(0, 40)},
        {"view_style_signed_steps", "@size 64 @range 50 @signed 1 @drawstyle 3", sine(0, 40)},
    };
    for (const Case &c : cases) {
        View v(grafel_args(320, 200, c.args));
        put(v, c.values);
        EXPECT_TRUE(matches_reference(paint(v), c.name)) << c.name;
    }
    // Ten values a column, a sine with noise: lines through every column's extent.
    std::vector<int32_t> dense(3200);
    uint32_t r = 5;
    for (size_t i = 0; i < dense.size(); ++i) {
        r = r * 1103515245u + 12345u;
        dense[i] = static_cast<int32_t>(50 + 30 * std::sin(2 * M_PI * double(i) / 3200) + double(r >> 28) - 8);
    }
    for (const char *style : {"1", "2"}) {
        View v(grafel_args(320, 200, std::string("@size 3200 @range 100 @drawstyle ") + style));
        put(v, dense);
        EXPECT_TRUE(matches_reference(paint(v), std::string("view_style_dense_") + (style[0] == '1' ? "bars" : "lines")));
    }
}

TEST(ViewAxes, LabelStepsForSizesZoomsAndRanges) {
    struct Case {
        double unit, least;
        bool octaves;
        int64_t step;
    } const steps[] = {
        {40, 40, false, 1},       {39.9, 40, false, 2},    {20, 40, false, 2},
        {19.9, 40, false, 5},     {8, 40, false, 5},       {7.9, 40, false, 10},
        {0.32, 40, false, 200},   {1.28, 40, false, 50},   {2, 20, false, 10},
        {4.6566e-8, 40, false, 1000000000},                {1.5625, 20, true, 24},
        {3.125, 20, true, 12},    {0.1, 20, true, 240},    {0, 40, false, 0},
        {-1, 40, false, 0},       {NAN, 40, false, 0},     {1e-30, 40, false, 0},
        {1e-17, 40, false, 5000000000000000000},           {1e-30, 20, true, 0},
    };
    for (const Case &c : steps)
        EXPECT_EQ(grafel_axis_step(c.unit, c.least, c.octaves), c.step) << c.unit << " " << c.least;

    // A view's steps from its size, zoom, table size and range: 40 pixels across, 20 up and
    // down, note names at C's.
    struct ViewCase {
        const char *args;
        double zoomx, zoomy;
        int64_t index, value;
    } const views[] = {
        {"@size 64 @range 100", 1, 1, 10, 10},                // 5 px an index, 2 px a value
        {"@size 1000 @range 100", 1, 1, 200, 10},             // 0.32 px an index
        {"@size 1000 @range 100", 4, 4, 50, 5},               // zoomed: 1.28 and 8 px
        {"@size 64 @range 50 @signed 1", 1, 1, 10, 10},       // 100 values over 200 px
        {"@size 64 @range 128 @notename 1", 1, 1, 10, 24},    // an octave is 18.75 px
        {"@size 64 @range 128 @notename 1", 1, 2, 10, 12},
    };
    for (const ViewCase &c : views) {
        View v(grafel_args(320, 200, c.args));
        v.x()->zoomx = c.zoomx;
        v.x()->zoomy = c.zoomy;
        const grafel_frame f = grafel_frame_make(320, 200, v.store());
        const grafel_axissteps got = grafel_axis_steps(v.x(), f);
        EXPECT_EQ(got.index, c.index) << c.args << " zoom " << c.zoomx;
        EXPECT_EQ(got.value, c.value) << c.args << " zoom " << c.zoomy;
    }
    // The largest table and range: 1.5e-7 px an index, 9.3e-8 px a value.
    View v(grafel_args(320, 200, ""));
    const grafel_axissteps most = grafel_axis_steps(v.x(), grafel_frame{320, 200, INT32_MAX, INT32_MAX, false});
    EXPECT_EQ(most.index, 500000000);
    EXPECT_EQ(most.value, 500000000);
}

TEST(ViewAxes, AxesAndGridAgainstReferences) {
    struct Case {
        const char *name, *args;
        std::vector<int32_t> values;
        double zoom, offset;
    } const cases[] = {
        {"view_axes_unsigned", "@size 64 @range 100 @axes 1 @grid 1 @drawstyle 2", sine(50, 45), 1, 0},
        {"view_axes_signed", "@size 64 @range 50 @signed 1 @axes 1 @grid 1 @drawstyle 1", sine(0, 40), 1, 0},
        {"view_axes_notename", "@size 64 @range 128 @notename 1 @axes 1 @grid 1", sine(64, 50), 1, 0},
        {"view_axes_zoomed", "@size 64 @range 100 @axes 1 @grid 1 @drawstyle 3", sine(50, 45), 3, -0.4},
        {"view_grid_only", "@size 64 @range 100 @grid 1", sine(50, 45), 1, 0},
    };
    for (const Case &c : cases) {
        View v(grafel_args(320, 200, c.args));
        put(v, c.values);
        if (c.zoom != 1) {
            v.x()->zoomx = v.x()->zoomy = c.zoom;
            v.send("offset " + std::to_string(c.offset) + " " + std::to_string(c.offset));
        }
        EXPECT_TRUE(matches_reference(paint(v), c.name)) << c.name;
    }
}

// The labels stand over the background and under the values; the grid's lines, in the line
// colour at a third of its alpha, stand where the labels' steps fall.
TEST(ViewAxes, GridLinesAtTheStepsUnderTheValues) {
    View v(grafel_args(320, 200, "@size 64 @range 100 @grid 1 @linecolor 1 0 0 0.9"));
    put(v, std::vector<int32_t>(64, 0));
    Picture p = paint(v);
    const Rgba8 bg = p.at(1, 1);
    // Index 10's middle lies at 10.5 * 5 = 52.5: the line in column 52.
    const Rgba8 line = p.at(52, 100);
    EXPECT_GT(line.r, bg.r - 1);
    EXPECT_LT(line.g, bg.g);
    EXPECT_LE(std::abs(int(line.g) - int(std::lround(bg.g * (1 - 0.3)))), 2) << int(line.g);
    EXPECT_TRUE(p.at(51, 100) == bg);
    // Value 50's middle lies at 200 - 101 = 99: the line in row 99.
    EXPECT_FALSE(p.at(200, 99) == bg);
    EXPECT_TRUE(p.at(200, 101) == bg);
    // Value 0's points lie over the grid.
    EXPECT_TRUE(p.at(52, 199) == kBlack);
}
