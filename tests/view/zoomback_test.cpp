// zoomback_test.cpp: zooming to the selection and to fit, and back through the stack of
// earlier zooms that every kind of zoom change fills.
#include "tests/view/support.h"

#include <string>
#include <utility>
#include <vector>

using namespace viewtest;

namespace {

grafel_zoomstate now(const View &v) { return grafel_zoomstate_of(v.x()); }

bool same(const grafel_zoomstate &a, const grafel_zoomstate &b) {
    return a.zoomx == b.zoomx && a.zoomy == b.zoomy && a.offsetx == b.offsetx && a.offsety == b.offsety;
}

void select(const View &v, int32_t s, int32_t e) {
    v.x()->selstart = s;
    v.x()->selend = e;
}

}  // namespace

TEST(ViewZoomBack, TheSelectionFillsTheWidthFromTheLeftEdge) {
    View v("@name zb_sel @size 1000");
    struct Case {
        int32_t s, e;
        double zoomx;
    };
    const Case cases[] = {{400, 401, 1000.0}, {500, 1000, 2.0}, {0, 500, 2.0}, {0, 1000, 1.0}, {999, 1000, 1000.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.s) + " " + std::to_string(c.e));
        v.send("zoomfit");
        select(v, c.s, c.e);
        v.send("zoomselection");
        EXPECT_DOUBLE_EQ(v.x()->zoomx, c.zoomx);
        EXPECT_DOUBLE_EQ(v.x()->offsetx, c.zoomx > 1 ? -c.s / 1000.0 : 0.0);
        EXPECT_EQ(v.x()->zoomy, 1.0);
        const grafel_frame f = grafel_frame_of(v.x(), patcherview());
        // The view shows the run and nothing of the indexes on its either side.
        EXPECT_NEAR(grafel_firstvisible(v.x(), f), c.s, 1);
        EXPECT_NEAR(grafel_lastvisible(v.x(), f), c.e - 1, 1);
    }
    Console console;
    select(v, -1, -1);
    v.send("zoomselection");
    EXPECT_EQ(console.lines, std::vector<std::string>{"error v: zoomselection: nothing is selected"});
}

TEST(ViewZoomBack, BackThroughAMixOfZoomChanges) {
    View v("@name zb_mix @size 100");
    std::vector<grafel_zoomstate> seen{now(v)};
    auto step = [&](auto &&change) {
        change();
        ASSERT_FALSE(same(now(v), seen.back()));
        seen.push_back(now(v));
    };
    step([&] { v.send("zoom_in"); });
    step([&] { select(v, 10, 30); v.send("zoomselection"); });
    step([&] { v.key('='); });
    step([&] {
        v.send("handtool");
        v.mouse("mousedown", 80, 70);
        v.mouse("mousedrag", 60, 60);
        v.mouse("mousedrag", 40, 50);  // one gesture, one zoom to go back to
        v.mouse("mouseup", 40, 50);
    });
    step([&] { v.send("zoom_y_in"); });
    step([&] { v.send("zoomfit"); });
    // Changes that change nothing push nothing.
    v.send("zoomfit");
    v.send("zoom_out");
    for (size_t i = seen.size() - 1; i > 0; --i) {
        EXPECT_EQ(grafel_canzoomback(v.x()), 1);
        v.send("zoomback");
        EXPECT_TRUE(same(now(v), seen[i - 1])) << i;
    }
    EXPECT_EQ(grafel_canzoomback(v.x()), 0);
    v.send("zoomback");  // nothing left: nothing happens
    EXPECT_TRUE(same(now(v), seen[0]));
}

TEST(ViewZoomBack, TheStackKeepsTheLatestThirtyTwo) {
    View v("@name zb_deep @size 100");
    std::vector<double> zooms;
    for (int i = 0; i < GRAFEL_ZOOM_BACK + 8; ++i) {
        zooms.push_back(v.x()->zoomx);
        v.send("zoom_x_in");
    }
    for (int i = 0; i < GRAFEL_ZOOM_BACK; ++i) {
        v.send("zoomback");
        EXPECT_DOUBLE_EQ(v.x()->zoomx, zooms[zooms.size() - 1 - i]) << i;
    }
    EXPECT_EQ(grafel_canzoomback(v.x()), 0);
    EXPECT_DOUBLE_EQ(v.x()->zoomx, zooms[8]);
}

// The zoom keys over the view keep the table under the pointer where it is, through the
// offsets' clamp; away from the view they zoom from the left edge as the messages do.
TEST(ViewZoomAbout, TheKeysKeepThePointUnderThePointer) {
    struct Case {
        double px, py;
        int steps;  // '=' presses, then as many '-' presses
    };
    // The box is 160 by 145; a point in the middle, near either edge, and at the corner.
    const Case cases[] = {{80, 72, 3}, {150, 10, 5}, {3, 140, 4}, {0, 0, 2}, {159, 144, 6}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.px) + ", " + std::to_string(c.py));
        View v("@name za_keep @size 1000 @range 1000");
        const grafel_frame f = grafel_frame_of(v.x(), patcherview());
        v.mouse("mouseenter", c.px, c.py);
        auto under = [&] {
            double x = c.px, y = c.py;
            grafel_pointer_to_view(v.x(), f, &x, &y);
            return std::pair<double, double>{x, y};
        };
        const auto start = under();
        for (int i = 0; i < c.steps; ++i) {
            v.key('=');
            EXPECT_NEAR(under().first, start.first, 1e-9);
            EXPECT_NEAR(under().second, start.second, 1e-9);
        }
        EXPECT_GT(v.x()->zoomx, 1.0);
        for (int i = 0; i < c.steps; ++i) v.key('-');
        EXPECT_NEAR(v.x()->zoomx, 1.0, 1e-9);
    }
    // Once the pointer left, '=' zooms from the left edge as "zoom_in" does.
    View a("@name za_left @size 100");
    a.mouse("mouseenter", 120, 70);
    a.mouse("mouseleave", 120, 70);
    a.key('=');
    EXPECT_TRUE(same(now(a), grafel_zoomstate{1.2, 1.2, 0.0, 0.0}));
}

TEST(ViewScroll, MovesAsAHandDragAndIsOneStepToGoBack) {
    grafel_zoomstate dragged{};
    {
        View hand("@name sc_hand @size 100");
        hand.send("zoom_in");
        hand.send("zoom_in");
        hand.send("handtool");
        hand.mouse("mousedown", 80, 70);
        hand.mouse("mousedrag", 50, 60);
        hand.mouse("mouseup", 50, 60);
        dragged = now(hand);
    }
    View wheel("@name sc_wheel @size 100");
    wheel.send("zoom_in");
    wheel.send("zoom_in");
    const grafel_zoomstate zoomed = now(wheel);
    wheel.send("scroll -10 -4");
    wheel.send("scroll -20 -6");
    EXPECT_TRUE(same(dragged, now(wheel)));
    // Far past the edge: the offsets' limits hold.
    wheel.send("scroll -100000 0");
    EXPECT_DOUBLE_EQ(wheel.x()->offsetx, 1.0 / wheel.x()->zoomx - 1.0);
    wheel.send("zoomback");  // the three scrolls were one step
    EXPECT_TRUE(same(now(wheel), zoomed));
    // A zoom between two scrolls makes them two steps.
    wheel.send("scroll 0 -10");
    const grafel_zoomstate first = now(wheel);
    wheel.send("zoom_x_in");
    wheel.send("scroll 0 -10");
    wheel.send("zoomback");
    wheel.send("zoomback");
    EXPECT_TRUE(same(now(wheel), first));

    Console console;
    wheel.send("scroll 1");
    wheel.send("scroll a b");
    EXPECT_EQ(console.lines, (std::vector<std::string>{"error v: scroll: needs DX DY, two numbers of pixels",
                                                       "error v: scroll: needs DX DY, two numbers of pixels"}));
    EXPECT_TRUE(same(now(wheel), first));
}

TEST(ViewScroll, TheHandKeepsThePointUnderThePointerAtEveryZoom) {
    // Each zoom from the middle of its scroll range: a drag in small steps that stays within
    // the offsets' limits, the point of the table under the pointer followed after each; then "scroll" by the same amount from the
    // same start, which must land where the drag did.
    struct Case {
        double zoomx, zoomy;
        double dx, dy;  // the whole drag, in the box's pixels
    };
    const Case cases[] = {
        {1.2, 1.2, -12, 0},           {1.2 * 1.2 * 1.2, 1.2 * 1.2 * 1.2, 20, 0},
        {1.728, 1.728, -20, -12},     {4, 1, 24, 0},
        {1, 6, 0, -16},               {37.5, 37.5, 30, 18},
        {1000, 1000, -7, 5},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::to_string(k.zoomx) + " x " + std::to_string(k.zoomy));
        auto start = [&](const View &v) {
            v.x()->zoomx = k.zoomx;
            v.x()->zoomy = k.zoomy;
            v.x()->offsetx = k.zoomx > 1 ? (1 / k.zoomx - 1) / 2 : 0;
            v.x()->offsety = k.zoomy > 1 ? (1 / k.zoomy - 1) / 2 : 0;
        };
        View hand("@name sc_z @size 1000 @range 1000");
        start(hand);
        hand.send("handtool");
        const grafel_frame f = grafel_frame_of(hand.x(), patcherview());
        auto under = [&](double px, double py) {
            grafel_pointer_to_view(hand.x(), f, &px, &py);
            return std::pair<double, double>(px, py);
        };
        const double x0 = f.w / 2, y0 = f.h / 2;
        const auto grabbed = under(x0, y0);
        hand.mouse("mousedown", x0, y0);
        constexpr int kSteps = 10;
        for (int i = 1; i <= kSteps; ++i) {
            const double px = x0 + k.dx * i / kSteps, py = y0 + k.dy * i / kSteps;
            hand.mouse("mousedrag", px, py);
            const auto now_under = under(px, py);
            ASSERT_NEAR(now_under.first, grabbed.first, 1e-9 * f.w) << "step " << i;
            ASSERT_NEAR(now_under.second, grabbed.second, 1e-9 * f.h) << "step " << i;
        }
        hand.mouse("mouseup", x0 + k.dx, y0 + k.dy);
        // Unzoomed axes do not move at all.
        if (k.zoomx == 1) {
            EXPECT_EQ(hand.x()->offsetx, 0);
        }
        if (k.zoomy == 1) {
            EXPECT_EQ(hand.x()->offsety, 0);
        }

        View wheel("@name sc_w @size 1000 @range 1000", "w");
        start(wheel);
        wheel.send("scroll " + std::to_string(k.dx) + " " + std::to_string(k.dy));
        EXPECT_NEAR(wheel.x()->offsetx, hand.x()->offsetx, 1e-12);
        EXPECT_NEAR(wheel.x()->offsety, hand.x()->offsety, 1e-12);
    }
}
