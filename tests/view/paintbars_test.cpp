// The walk that paints only the elements that show gives exactly the elements, edges and
// widths of the walk over every element, for tables far wider than the view.
#include "view/paintbars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

struct Element {
    int64_t i;
    double x, w;
    bool operator==(const Element &o) const { return i == o.i && x == o.x && w == o.w; }
};

void PrintTo(const Element &e, std::ostream *os) { *os << e.i << "@" << e.x << "+" << e.w; }

std::vector<Element> literal(int64_t start, int64_t last, int64_t n, double w, double gap) {
    std::vector<Element> got;
    paintbars_literal(start, last, n, w, gap, [&](int64_t i, double x, double width) {
        if (width != 0.0) got.push_back({i, x, width});
    });
    return got;
}

std::vector<Element> visible(int64_t start, int64_t last, int64_t n, double w, double gap) {
    std::vector<Element> got;
    paintbars_visible(start, last, n, w, gap,
                      [&](int64_t i, double x, double width) { got.push_back({i, x, width}); });
    return got;
}

// The window a view of n values shows at a zoom and a horizontal offset, with the element
// before the first visible one.
struct Window {
    int64_t start, last;
};
Window window(int64_t n, double zoomx, double offsetx) {
    int64_t first = static_cast<int64_t>(std::trunc(static_cast<double>(n) * -offsetx));
    int64_t last = static_cast<int64_t>(
        std::trunc(std::min(static_cast<double>(n) / zoomx + static_cast<double>(first),
                            static_cast<double>(n - 1))));
    return {std::max<int64_t>(0, first - 1), last};
}

double gapfor(double w, int64_t n) { return (w + 1.0) / static_cast<double>(n) > 3.0 ? 1.0 : 0.0; }

TEST(PaintBars, ElementsOfSmallTables) {
    struct Case {
        int64_t n;
        double w;
        std::vector<Element> want;
    };
    const Case kCases[] = {
        {3, 160, {{0, 0, 52}, {1, 53, 53}, {2, 107, 53}}},
        {1, 160, {{0, 0, 160}}},
        {4, 7, {{0, 0, 2}, {1, 2, 2}, {2, 4, 1}, {3, 5, 2}}},  // edges round half up
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(visible(0, c.n - 1, c.n, c.w, gapfor(c.w, c.n)), c.want);
    }
}

TEST(PaintBars, GapsOnlyWhereElementsAreWide) {
    // 40 in 160: 3 wide with a gap of 1, the last 4 wide.
    std::vector<Element> forty = visible(0, 39, 40, 160, gapfor(160, 40));
    ASSERT_EQ(forty.size(), 40u);
    for (const Element &e : forty) {
        EXPECT_EQ(e.x, 4.0 * static_cast<double>(e.i));
        EXPECT_EQ(e.w, e.i == 39 ? 4.0 : 3.0);
    }
    // 160 in 160: one unit each, no gap.
    std::vector<Element> full = visible(0, 159, 160, 160, gapfor(160, 160));
    ASSERT_EQ(full.size(), 160u);
    for (const Element &e : full) EXPECT_EQ(e, (Element{e.i, static_cast<double>(e.i), 1.0}));
}

TEST(PaintBars, OneElementPerUnitOfAWideTable) {
    // Ten million values in 2048 units: every unit is covered by exactly one element.
    const int64_t n = 10485760;
    std::vector<Element> got = visible(0, n - 1, n, 2048, 0);
    ASSERT_EQ(got.size(), 2048u);
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].x, static_cast<double>(k));
        EXPECT_EQ(got[k].w, 1.0);
    }
}

TEST(PaintBars, SameElementsAsTheLiteralWalk) {
    std::mt19937_64 rng(18);
    auto pick = [&](int64_t lo, int64_t hi) {
        return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
    };
    struct Case {
        int64_t n;
        double w, zoomx, offsetx;
    };
    std::vector<Case> cases = {
        {10485760, 2048, 1, 0},          {10000000, 1999, 1, 0},
        {10485759, 2047.5, 3.7, -0.41},  {1048576, 2048, 1, 0},
        {1048577, 1366, 1.2, -0.1},      {2049, 2048, 1, 0},
        {2047, 2048, 1, 0},              {4097, 2048, 1, 0},
        {6143, 2048, 1, 0},              {65536, 64, 1, 0},
        {1, 64, 1, 0},                   {2, 64, 1, 0},
        {300, 64, 40, -0.5},             {5000, 100.25, 1, 0},
        {100, 64, 1, -2},                {100, 64, 1, 0.5},  // offsets only "offset" sets
    };
    // Random tables: most small and cheap, some large, at random zooms and offsets that stay
    // within the limits that zooming keeps.
    for (int k = 0; k < 400; ++k) {
        int64_t n = k < 12 ? pick(1000000, 10000000) : pick(1, k % 3 ? 5000 : 200000);
        double w = static_cast<double>(pick(64, 2048));
        if (k % 5 == 0) w += static_cast<double>(pick(1, 3)) / 4.0;
        double zoomx = k % 4 ? 1.0 : std::pow(1.2, static_cast<double>(pick(1, 30)));
        double offsetx =
            zoomx > 1 ? (1.0 / zoomx - 1.0) * static_cast<double>(pick(0, 1000)) / 1000.0 : 0.0;
        cases.push_back({n, w, zoomx, offsetx});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " w " << c.w << " zoom " << c.zoomx
                                        << " offset " << c.offsetx);
        Window win = window(c.n, c.zoomx, c.offsetx);
        double gap = gapfor(c.w, c.n);
        std::vector<Element> want = literal(win.start, win.last, c.n, c.w, gap);
        ASSERT_EQ(visible(win.start, win.last, c.n, c.w, gap), want);
        ASSERT_LE(want.size(), static_cast<size_t>(c.w) + 2);
    }
}

TEST(PaintBars, NothingWhereNothingShows) {
    EXPECT_TRUE(visible(0, 999, 1000, 0, 0).empty());
    EXPECT_TRUE(visible(0, 999, 1000, -50, 0).empty());
    EXPECT_TRUE(visible(0, 999, 1000, NAN, 0).empty());
    EXPECT_TRUE(visible(5, 4, 1000, 100, 0).empty());  // a window past the table's end
}

}  // namespace
