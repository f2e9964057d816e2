// overlay_test.cpp: other tables drawn under a view's own (`overlay`): what it takes and
// keeps, that a change to an overlaid table redraws the view and nothing more, that a name
// with no table yet draws once it has one, that the pointer edits only the view's own table,
// and the picture of two tables at once.
#include "tests/view/paint_fixture.h"
#include "tests/view/support.h"

#include "view/overlay.h"

#include <cmath>
#include <string>
#include <vector>

using namespace viewtest;
using painttest::grafel_args;
using painttest::paint;
using painttest::put;
using testpic::Picture;
using testpic::Rgba8;

namespace {

// A picture's pixels of about the colour c (within a few units a channel).
long count_near(const Picture &p, const vn_rgba &c) {
    const Rgba8 want = testpic::rgba8(c.red, c.green, c.blue, 1);
    long n = 0;
    for (const Rgba8 &k : p.pixels) n += testpic::channel_difference(k, want) <= 24;
    return n;
}

}  // namespace

TEST(ViewOverlay, TakesUpToEightNamesAndKeepsThem) {
    View v("@name ov_own @overlay ov_a ov_b");
    EXPECT_EQ(v.attr("overlay"), "ov_a ov_b");
    Console console;
    v.setattr("overlay", "a b c d e f g h i");
    EXPECT_EQ(v.attr("overlay"), "ov_a ov_b");
    v.setattr("overlay", "a 3");
    EXPECT_EQ(v.attr("overlay"), "ov_a ov_b");
    ASSERT_EQ(console.lines.size(), 2u);
    EXPECT_EQ(console.lines[0], "error v: overlay: 9 tables; a view overlays 8 at most");
    EXPECT_EQ(console.lines[1], "error v: overlay: takes table names");
    v.setattr("overlay", "a b c d e f g h");
    EXPECT_EQ(v.attr("overlay"), "a b c d e f g h");
    v.setattr("overlay", "");
    EXPECT_EQ(v.attr("overlay"), "");
}

TEST(ViewOverlay, AChangeToAnOverlaidTableRedrawsTheViewAndNoMore) {
    View v("@name ov_mine @size 4 @overlay ov_theirs");
    Box other("table ov_theirs @size 4", "t");
    Watch bangs(v.obj(), 1);
    vorn::advance(1000);
    v.redraws();
    // The table came after the name: the view holds it from its next paint on.
    paint(v);
    other.send("set 0 5 6 7");
    EXPECT_EQ(v.redraws(), 0);
    vorn::advance(200);
    EXPECT_EQ(v.redraws(), 1);
    // An edit of it through another view bangs that view's outlet, not this one's.
    View w("@name ov_theirs @size 4", "w");
    w.send("reverse");
    vorn::advance(200);
    EXPECT_EQ(v.redraws(), 1);
    EXPECT_TRUE(bangs.take().empty());
    // The pointer draws into the view's own table only.
    const std::vector<int32_t> theirs = w.values();
    v.mouse("mousedown", 10, 10);
    v.mouse("mouseup", 10, 10);
    EXPECT_EQ(w.values(), theirs);
    EXPECT_NE(v.values()[0], 0);
    // Once it is no longer overlaid, its changes leave the view alone.
    v.setattr("overlay", "");
    vorn::advance(1000);
    v.redraws();
    other.send("set 0 1");
    vorn::advance(1000);
    EXPECT_EQ(v.redraws(), 0);
}

TEST(ViewOverlay, ANameWithNoTableDrawsNothingUntilItHasOne) {
    View v(grafel_args(160, 100, "@name ov_first @size 8 @range 100 @overlay ov_later"));
    const Picture before = paint(v);
    EXPECT_EQ(count_near(before, kGrafelOverlayColours[0]), 0);
    Box later("table ov_later @size 8", "t");
    later.send("set 0 10 20 30 40 50 60 70 80");
    const Picture after = paint(v);
    EXPECT_GT(count_near(after, kGrafelOverlayColours[0]), 40);
}

TEST(ViewOverlay, TwoTablesUnderTheViewsOwnAgainstAReference) {
    View v(grafel_args(320, 200, "@name ov_pic @size 64 @range 100 @overlay ov_sine ov_ramp @axes 1 @grid 1"));
    Box a("table ov_sine @size 128", "a");
    Box b("table ov_ramp @size 64", "b");
    std::vector<int32_t> own(64), sine(128), ramp(64);
    for (int i = 0; i < 64; ++i) own[i] = static_cast<int32_t>(std::lround(50 + 45 * std::sin(2 * M_PI * i / 64)));
    for (int i = 0; i < 128; ++i) sine[i] = static_cast<int32_t>(std::lround(50 + 30 * std::cos(2 * M_PI * i / 32)));
    for (int i = 0; i < 64; ++i) ramp[i] = i;
    put(v, own);
    std::string set = "set 0";
    for (int32_t k : sine) set += " " + std::to_string(k);
    a.send(set);
    set = "set 0";
    for (int32_t k : ramp) set += " " + std::to_string(k);
    b.send(set);
    const Picture p = paint(v);
    EXPECT_GT(count_near(p, kGrafelOverlayColours[0]), 80);
    EXPECT_GT(count_near(p, kGrafelOverlayColours[1]), 80);
    EXPECT_TRUE(testpic::matches_reference(p, "view_overlay_two"));
}
