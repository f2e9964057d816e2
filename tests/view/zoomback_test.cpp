// zoomback_test.cpp: zooming to the selection and to fit, and back through the stack of
// earlier zooms that every kind of zoom change fills.
#include "tests/view/support.h"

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
