// The bars that a paint draws from the elements that show are, pixel for pixel, the bars of one
// fill per element: over random tables up to ten million values, ranges, signed and unsigned,
// shadows, zooms, offsets and boxes from 64 to 2048 units.
#include "tests/literal/drawbars_literal.h"
#include "tests/view/paint_fixture.h"

#include "engine/summary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

using painttest::grafel_args;
using viewtest::View;

// The bars step alone, on a transparent surface of the box's size through the view transform,
// with the widths the paint gives it.
// With `fail`, the host's allocation of that number from the step's start fails.
testpic::Picture bars(const View &v, bool literal, long fail = 0) {
    grafel *x = v.x();
    grafel_frame f = grafel_frame_of(x, viewtest::patcherview());
    vn_surface *s = jgraphics_image_surface_create(VN_IMAGE_FORMAT_ARGB32, static_cast<long>(f.w),
                                                   static_cast<long>(f.h));
    vn_graphics *g = jgraphics_create(s);
    grafel_applytransform_frame(x, f, g);
    vn_rgba point{};
    object_attr_getjrgba(v.obj(), gensym("pointcolor"), &point);
    jgraphics_set_source_jrgba(g, &point);
    vorn::mem_fail_nth(fail);
    (literal ? grafel_drawbars_literal : grafel_drawbars)(x, g, &point,
                                                          grafel_paintframe_make(f).limited());
    vorn::mem_fail_nth(0);
    testpic::Picture p = testpic::picture_of(vorn::surface_cairo(s));
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
    return p;
}

// Compares the two pictures of the view's bars; answers whether they show anything at all.
bool same_bars(const View &v) {
    testpic::Picture fast = bars(v, false);
    testpic::Picture literal = bars(v, true);
    EXPECT_EQ(fast.pixels.size(), literal.pixels.size());
    if (fast.pixels.size() == literal.pixels.size() && fast.pixels != literal.pixels) {
        size_t k = 0;
        while (fast.pixels[k] == literal.pixels[k]) ++k;
        ADD_FAILURE() << "first difference at " << k % fast.width << ", " << k / fast.width << ": "
                      << fast.pixels[k] << " against " << literal.pixels[k];
    }
    return std::any_of(literal.pixels.begin(), literal.pixels.end(),
                       [](const testpic::Rgba8 &p) { return p.a != 0; });
}

struct Case {
    int32_t n;
    double w, h;
    int32_t range;
    bool issigned;
    double shadowalpha;
    double zoomx, zoomy, offsetx, offsety;  // offsets as fractions of their limits
    bool envelope = false;
    int32_t drawstyle = 0;
};

// Compares the two pictures of one case; answers whether they show anything at all (a zoomed
// window may show no point).
bool check(const Case &c, std::mt19937_64 &rng) {
    SCOPED_TRACE(testing::Message() << "n " << c.n << " box " << c.w << "x" << c.h << " range "
                                    << c.range << (c.issigned ? " signed" : "") << " shadow "
                                    << c.shadowalpha << " zoom " << c.zoomx << "x" << c.zoomy
                                    << " offsets " << c.offsetx << " " << c.offsety
                                    << (c.envelope ? " envelope" : "") << " style " << c.drawstyle);
    View v(grafel_args(c.w, c.h,
                       "@size " + std::to_string(c.n) + " @range " + std::to_string(c.range) +
                           " @signed " + (c.issigned ? "1" : "0")));
    EXPECT_EQ(v.store()->size, c.n);
    if (v.store()->size != c.n) return false;
    grafel *x = v.x();
    x->shadowalpha = c.shadowalpha;
    x->shadowblend = 0.3;
    x->shadowproportion = 0.4;
    // Colours of partial alpha too: there a different way of filling would round differently.
    std::uniform_real_distribution<double> unit(0, 1);
    const vn_rgba point{unit(rng), unit(rng), unit(rng), 0.3 + 0.7 * unit(rng)};
    const vn_rgba bg{unit(rng), unit(rng), unit(rng), unit(rng)};
    object_attr_setjrgba(v.obj(), gensym("pointcolor"), &point);
    object_attr_setjrgba(v.obj(), gensym("bgcolor"), &bg);
    x->envelope = c.envelope;
    x->drawstyle = c.drawstyle;
    x->zoomx = c.zoomx;
    x->zoomy = c.zoomy;
    x->offsetx = c.offsetx * (1 / c.zoomx - 1);
    x->offsety = c.offsety * (1 / c.zoomy - 1);
    // Values a little beyond the range either way, so that some lie outside the box.
    const int32_t lo = c.issigned ? -c.range - c.range / 8 : -c.range / 8;
    std::uniform_int_distribution<int32_t> value(lo, c.range + c.range / 8);
    for (int32_t i = 0; i < c.n; ++i) v.store()->values[i] = value(rng);
    return same_bars(v);
}

TEST(PaintDiff, BigTables) {
    std::mt19937_64 rng(1018);
    const Case kCases[] = {
        {10485760, 300, 200, 128, false, 0, 1, 1, 0, 0},
        {2000000, 257, 64, 1000, true, 0.5, 1.44, 2.0736, 0.3, 0.6},
        {1048576, 2048, 2048, 128, false, 0.8, 1, 1, 0, 0},
        {1048577, 1999, 700, 32767, true, 0, 1.2, 1, 0.5, 0},
        {1000000, 640, 480, 65536, false, 0.2, 3.5831808, 1.2, 0.77, 0.25},
        // Zooms of whole numbers, scrolled by whole pixels or not: where both are whole, the
        // paint shares its shadow fills as it does without a zoom. Then the envelope's columns.
        {1048576, 256, 256, 1000, false, 0.5, 8, 8, 0.25, 0.5},
        {1048576, 256, 256, 1000, false, 0.5, 8, 8, 0.3, 0.1},
        {5000, 300, 200, 128, true, 0.7, 2, 3, 0.5, 0.25},
        {700, 300, 200, 128, false, 0.9, 2, 2, 0.123, 0.5},
        {20000, 199, 150, 300, true, 0.4, 3, 1, 0.5, 0},
        {64, 160, 128, 128, false, 0.5, 4, 4, 0.75, 0.75},
        {10485760, 300, 200, 128, false, 0, 1, 1, 0, 0, true},
        {1048576, 2048, 512, 1000, false, 0.6, 1, 1, 0, 0, true},
        {2000000, 257, 64, 1000, true, 0.5, 1, 1, 0, 0, true},
        {1000000, 256, 256, 1000, false, 0.5, 8, 8, 0.25, 0.5, true},
        {500000, 640, 480, 65536, true, 0.2, 1.44, 1.2, 0.77, 0.25, true},
        {300, 640, 480, 128, false, 0.5, 1, 1, 0, 0, true},  // fewer values than columns
        // Bars, lines and steps over many values a column, zoomed and not.
        {10485760, 300, 200, 128, false, 0, 1, 1, 0, 0, false, 2},
        {1048576, 256, 256, 1000, false, 0.5, 8, 8, 0.25, 0.5, false, 1},
        {2000000, 257, 64, 1000, true, 0.5, 1.44, 2.0736, 0.3, 0.6, false, 3},
    };
    for (const Case &c : kCases) EXPECT_TRUE(check(c, rng));
}

// Random cases from the seed, each in the style that `style` gives for its number; answers
// how many show anything.
template <class Style>
int random_cases(uint64_t seed, int count, Style style) {
    std::mt19937_64 rng(seed);
    auto pick = [&](int64_t lo, int64_t hi) {
        return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
    };
    auto unit = [&] { return std::uniform_real_distribution<double>(0, 1)(rng); };
    auto zoom = [&](int64_t steps) { return std::pow(1.2, static_cast<double>(pick(1, steps))); };
    int shown = 0;
    for (int k = 0; k < count; ++k) {
        Case c{};
        // Boxes of whole and of fractional sizes; table sizes spread over the orders of
        // magnitude, most of them about the box's width.
        c.w = static_cast<double>(pick(64, k % 4 ? 512 : 2048)) + (k % 5 ? 0 : 0.25 * pick(1, 3));
        c.h = static_cast<double>(pick(64, 512)) + (k % 7 ? 0 : 0.25 * pick(1, 3));
        c.n = static_cast<int32_t>(std::exp(unit() * std::log(k % 3 ? 4.0 * c.w : 200000.0)));
        c.n = std::max(c.n, 2);  // a table holds two values at least
        c.range = static_cast<int32_t>(pick(1, k % 2 ? 256 : 100000));
        c.issigned = k % 3 == 1;
        c.shadowalpha = k % 8 < 5 ? unit() : 0;
        // Each axis zoomed or not, in every combination.
        c.zoomx = k % 2 ? 1 : zoom(20);
        c.zoomy = (k / 2) % 2 ? 1 : zoom(12);
        c.offsetx = unit();
        c.offsety = unit();
        c.drawstyle = style(k);
        shown += check(c, rng);
    }
    return shown;
}

TEST(PaintDiff, RandomTables) {
    EXPECT_GT(random_cases(18, 200, [](int) { return 0; }), 100);
}

// Bars, lines and steps: the walk that paints and the walk over every element draw the same.
TEST(PaintDiff, RandomTablesInEachDrawStyle) {
    EXPECT_GT(random_cases(36, 120, [](int k) { return 1 + k % 3; }), 60);
}

}  // namespace

// The first fill that reaches a surface still clear is composited another way than the fills
// after it, and rounds a pixel it covers in part differently; so the element whose fill comes
// first must be the same in both pictures. Each case has it cover rows in part: the point of a
// nearly clear colour, the top row of a shadow, or a point after elements that draw nothing
// inside the box.
TEST(PaintDiff, FirstFillOnAClearSurface) {
    struct Fixed {
        const char *what;
        double w, h;
        int32_t range;
        bool issigned;
        std::vector<int32_t> values;
        vn_rgba point;
        double shadowalpha, shadowblend, shadowproportion;
    };
    const Fixed kCases[] = {
        // what the paint harness found: the first element's point, half of each of two rows
        {"faint point", 55.5, 95, 2257, true, {0, 0, 0, 1128, 0}, {1, 0, 16 / 255.0, 1 / 255.0}, 1, 1, 1},
        {"shadow's top row", 40, 50, 100, false, {37, 80, 5, 60}, {0.2, 0.4, 0.6, 0.3}, 0.5, 0.3, 0.4},
        // two elements below the box draw nothing inside it; the third's shadow has no height
        {"after values below the box", 40, 50.5, 100, false, {-50, -50, 0, 60}, {0.2, 0.4, 0.6, 1 / 255.0}, 0.5, 0.3, 0.4},
    };
    for (const Fixed &c : kCases) {
        SCOPED_TRACE(c.what);
        View v(grafel_args(c.w, c.h,
                           "@size " + std::to_string(c.values.size()) + " @range " +
                               std::to_string(c.range) + " @signed " + (c.issigned ? "1" : "0")));
        grafel *x = v.x();
        painttest::put(v, c.values);
        const vn_rgba bg{1, 1, 1, 1};
        object_attr_setjrgba(v.obj(), gensym("pointcolor"), &c.point);
        object_attr_setjrgba(v.obj(), gensym("bgcolor"), &bg);
        x->shadowalpha = c.shadowalpha;
        x->shadowblend = c.shadowblend;
        x->shadowproportion = c.shadowproportion;
        EXPECT_TRUE(same_bars(v));
    }
}

// The envelope of a large table is painted from its block summaries: after writes of every
// kind between paints (each marking only its own blocks stale, or all of them), the picture
// is still the one pass's, on tables past the summaries' size and on small ones summarised.
TEST(PaintDiff, SummariesFollowWrites) {
    std::mt19937_64 rng(3838);
    struct Big {
        int32_t n;
        double w, h;
        bool issigned;
        double shadowalpha;
        int64_t summarised;  // the size from which tables are summarised
        int32_t style = GRAFEL_STYLE_POINTS;
    };
    const Big kCases[] = {
        {1 << 20, 640, 200, false, 0, TABLEDATA_SUMMARY_SIZE},
        {1 << 24, 512, 128, false, 0.3, TABLEDATA_SUMMARY_SIZE},
        {(1 << 20) + 333, 257, 150, true, 0.5, TABLEDATA_SUMMARY_SIZE},
        {5000, 300, 100, false, 0.4, 1},
        {70001, 199, 120, true, 0, 1},
        // The draw styles' columns come from the same summaries.
        {1 << 20, 640, 200, true, 0, TABLEDATA_SUMMARY_SIZE, GRAFEL_STYLE_BARS},
        {(1 << 20) + 5, 333, 200, false, 0, TABLEDATA_SUMMARY_SIZE, GRAFEL_STYLE_LINES},
        {70001, 199, 120, true, 0, 1, GRAFEL_STYLE_STEPS},
    };
    for (const Big &c : kCases) {
        SCOPED_TRACE("n " + std::to_string(c.n) + " style " + std::to_string(c.style));
        const int64_t before = tabledata_summary_setsize(c.summarised);
        View v(grafel_args(c.w, c.h, "@size " + std::to_string(c.n) + " @range 1000 @signed " +
                                         (c.issigned ? "1" : "0")));
        grafel *x = v.x();
        x->envelope = 1;
        x->shadowalpha = c.shadowalpha;
        x->drawstyle = c.style;
        tabledata *d = v.store();
        std::uniform_int_distribution<int32_t> value(-1100, 1100);
        for (int32_t i = 0; i < d->size; ++i) d->values[i] = value(rng);
        tabledata_notify(d);
        EXPECT_TRUE(same_bars(v));
        EXPECT_NE(d->summary, nullptr);
        for (int k = 0; k < 24; ++k) {
            const int32_t n = d->size;
            const int32_t i = int32_t(rng() % uint32_t(n));
            switch (k % 6) {
            case 0: v.send(std::to_string(i) + " " + std::to_string(value(rng))); break;
            case 1:
                v.mouse("mousedown", double(rng() % 100), double(rng() % 100));
                v.mouse("mousedrag", double(rng() % 190), double(rng() % 100));
                v.mouse("mouseup", 0, 0);
                break;
            case 2:
                x->selstart = i;
                x->selend = std::min(n, i + int32_t(rng() % 50000) + 2);
                v.send(k % 4 ? "reverse" : "smooth 2");
                break;
            case 3: v.send(k % 2 ? "undo" : "redo"); break;
            case 4:
                // Another object writes through the values pointer and names no range.
                for (int m = 0; m < 20; ++m) d->values[rng() % uint32_t(n)] = value(rng);
                object_notify(&d->t_ob, module_symbols()->s_modified, nullptr);
                break;
            case 5: v.send("set " + std::to_string(i) + " 1100 -1100 1100"); break;
            }
            EXPECT_TRUE(same_bars(v));
        }
        v.free();
        tabledata_summary_setsize(before);
    }
}

// Memory that runs out while the summaries are made leaves the paint drawing from one pass
// over the values, the same picture; the next paint makes them.
TEST(PaintDiff, SummariesWithoutMemory) {
    std::mt19937_64 rng(3839);
    bool fellback = false;
    for (long fail = 1; fail <= 4; ++fail) {
        SCOPED_TRACE("allocation " + std::to_string(fail) + " failing");
        View v(grafel_args(300, 100, "@size 100000 @range 1000"));
        v.x()->envelope = 1;
        tabledata *d = v.store();
        std::uniform_int_distribution<int32_t> value(0, 999);
        for (int32_t i = 0; i < d->size; ++i) d->values[i] = value(rng);
        testpic::Picture fast = bars(v, false, fail);
        fellback = fellback || d->summary == nullptr;
        EXPECT_EQ(fast.pixels, bars(v, true).pixels);
        EXPECT_TRUE(same_bars(v));
        EXPECT_NE(d->summary, nullptr);
    }
    EXPECT_TRUE(fellback);
}
