// mouse_paint_test.cpp: what the pointer's events leave for the paint to show: the hint while a
// drawing tool hovers, the marker under the pointer, the pencil's preview line with the
// modifier, the values a stroke wrote, and nothing of these once the pointer has left.
#include "tests/view/paint_fixture.h"

namespace {

using namespace testpic;
using painttest::grafel_args;
using painttest::paint;
using viewtest::View;

// Pixels that differ between two pictures of one size, within a rectangle.
int differences(const Picture &a, const Picture &b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += !(a.at(x, y) == b.at(x, y));
    return n;
}

}  // namespace

TEST(MousePaint, HoverShowsHintMarkerAndPreviewUntilThePointerLeaves) {
    View v(grafel_args(160, 128, "@size 16 @range 128"));
    Picture bare = paint(v);
    // Over index 12 at value 32: the marker is drawn in element 12's band, 120 to 130 wide.
    v.mouse("mouseenter", 125, 95.5);
    v.mouse("mousemove", 125, 95.5);
    EXPECT_STREQ(v.x()->hinttext, "X:12 Y:32");
    Picture hover = paint(v);
    EXPECT_GT(differences(bare, hover, 0, 0, 80, 24), 0);     // the hint in the top left
    EXPECT_GT(differences(bare, hover, 120, 94, 130, 97), 0);  // the marker
    EXPECT_EQ(differences(bare, hover, 20, 30, 110, 90), 0);   // and nothing between
    v.mouse("mousemove", 125, 95.5, VN_MOD_SHIFT);  // the preview line from index 0
    Picture preview = paint(v);
    EXPECT_GT(differences(bare, preview, 20, 30, 110, 128), 0);
    v.mouse("mouseleave", 0, 0);
    EXPECT_EQ(differences(bare, paint(v), 0, 0, 160, 128), 0);
}

TEST(MousePaint, AStrokeShowsWhereItWrote) {
    View v(grafel_args(160, 128, "@size 16 @range 128"));
    Picture bare = paint(v);
    v.mouse("mousedown", 55, 32.5);  // index 5, value 95
    v.mouse("mouseup", 55, 32.5);
    v.mouse("mouseleave", 0, 0);
    Picture drawn = paint(v);
    EXPECT_EQ(v.values()[5], 95);
    EXPECT_GT(differences(bare, drawn, 50, 31, 60, 34), 0);   // the point of index 5
    EXPECT_EQ(differences(bare, drawn, 0, 0, 50, 128), 0);    // the others unchanged
    EXPECT_EQ(differences(bare, drawn, 60, 0, 160, 128), 0);
}
