// mouse_test.cpp: the tools as the record sees them: the four walks of a line segment, the
// pencil's neighbours, the edges of the value range, selections, the hand, the bangs per
// stroke, the hint with and without note names, the keys, and pointers far outside the box
// or an anchor left beyond a table that shrank.
#include "tests/view/support.h"

#include <utility>

using namespace viewtest;

namespace {

constexpr double W = 160, H = 145;

// The middle of index i and of value v in a box of the default size.
double xof(int32_t i, int32_t n) { return (i + 0.5) * W / n; }
double yof(int32_t v, int32_t r, bool issigned = false) {
    return issigned ? H * (1 - (v + r + 0.5) / (2.0 * r)) : H * (1 - (v + 0.5) / r);
}

}  // namespace

TEST(ViewMouse, LineSegmentsWalkFromTheHigherEnd) {
    const struct {
        int32_t anchor, anchorvalue, to, value;
        std::vector<int32_t> want;
    } cases[] = {
        {0, 0, 3, 8, {2, 4, 6, 8}},   // upward to the pointer
        {3, 0, 0, 8, {8, 6, 4, 0}},   // stops before the anchor, which keeps its value
        {3, 8, 0, 0, {2, 4, 6, 8}},   // from the anchor down
        {0, 8, 3, 0, {8, 6, 4, 2}},
        {2, 5, 2, 8, {0, 0, 8, 0}},   // a click on the anchor's own index at a higher value
        {2, 5, 2, 3, {0, 0, 5, 0}},   // ... at a lower one leaves it
    };
    for (const char *tool : {"linetool", "penciltool"}) {
        for (const auto &k : cases) {
            View v("@size 4 @range 9");
            v.send(tool);
            v.x()->lastindex = k.anchor;
            v.store()->values[k.anchor] = k.anchorvalue;
            v.mouse("mousedown", xof(k.to, 4), yof(k.value, 9), tool[0] == 'p' ? VN_MOD_SHIFT : 0);
            EXPECT_EQ(v.values(), k.want) << tool << " " << k.anchor << " -> " << k.to;
            EXPECT_EQ(v.x()->lastindex, k.to);
            EXPECT_EQ(v.x()->t.edited, 1);
        }
    }
}

TEST(ViewMouse, PencilStoresNeighboursExactlyAndDrawsBetweenFartherPoints) {
    View v("@size 10 @range 100");
    v.mouse("mousedown", xof(5, 10), yof(40, 100));
    EXPECT_EQ(v.values()[5], 40);
    EXPECT_EQ(v.x()->selstart, -1);
    v.mouse("mousedrag", xof(5, 10), yof(45, 100));  // the same index
    EXPECT_EQ(v.values()[5], 45);
    v.mouse("mousedrag", xof(6, 10), yof(90, 100));  // the next one
    EXPECT_EQ(v.values()[5], 45);
    EXPECT_EQ(v.values()[6], 90);
    v.mouse("mousedrag", xof(9, 10), yof(10, 100));  // farther: a segment from 6
    EXPECT_EQ(v.values(), (std::vector<int32_t>{0, 0, 0, 0, 0, 45, 90, 70, 50, 30}));
    EXPECT_EQ(v.x()->lastindex, 9);
    EXPECT_STREQ(v.x()->hinttext, "X:9 Y:10");
}

TEST(ViewMouse, ValueEdges) {
    const struct {
        bool issigned;
        double y;
        int32_t value;
    } cases[] = {{false, 0, 127}, {false, H, 0}, {false, -40, 127}, {true, 0, 128},
                 {true, H, -128}, {true, H / 2, 0}, {true, 1e9, -128}};
    for (const auto &k : cases) {
        View v("@size 4 @range 128");
        v.setattr("signed", k.issigned ? "1" : "0");
        v.mouse("mousedown", xof(1, 4), k.y);
        EXPECT_EQ(v.values()[1], k.value) << k.issigned << " " << k.y;
    }
}

TEST(ViewMouse, OneBangPerStrokeThatEdited) {
    const struct {
        const char *tool;
        size_t bangs;
    } cases[] = {{"penciltool", 1}, {"linetool", 1}, {"selecttool", 0}, {"handtool", 0}};
    for (const auto &k : cases) {
        View v("@name ob_t @size 8");
        Box t("table ob_t", "t");
        Watch wv(v.obj(), 1), wt(t.obj(), 1);
        v.send(k.tool);
        v.mouse("mousedown", 10, 10);
        v.mouse("mousedrag", 50, 60);
        v.mouse("mousedrag", 90, 20);
        EXPECT_TRUE(wv.take().empty()) << k.tool;  // nothing before the button comes up
        v.mouse("mouseup", 90, 20);
        EXPECT_EQ(wv.take().size(), k.bangs) << k.tool;
        EXPECT_EQ(wt.take().size(), k.bangs) << k.tool;
        EXPECT_EQ(v.x()->t.edited, 0);
    }
}

TEST(ViewMouse, SelectDrags) {
    const struct {
        double from, to;
        long mods;
        int32_t selstart, selend;
    } cases[] = {
        {xof(2, 10), xof(5, 10), 0, 2, 5},   // selects 2, 3, 4
        {xof(2, 10), 200, 0, 2, 10},         // past the right edge takes in the last index
        {xof(6, 10), xof(3, 10), 0, 3, 6},   // leftward: the start follows
        {xof(3, 10), xof(6, 10), VN_MOD_SHIFT, -1, 6},  // nothing selected: only the end
    };
    for (const auto &k : cases) {
        View v("@size 10");
        v.send("selecttool");
        v.mouse("mousedown", k.from, 50, k.mods);
        v.mouse("mousedrag", k.to, 50, k.mods);
        v.mouse("mouseup", k.to, 50, k.mods);
        EXPECT_EQ(v.x()->selstart, k.selstart) << k.from << " -> " << k.to;
        EXPECT_EQ(v.x()->selend, k.selend) << k.from << " -> " << k.to;
        EXPECT_EQ(v.values(), std::vector<int32_t>(10, 0));
    }
    // With the modifier the nearer end of a selection moves.
    View v("@size 10");
    v.send("selecttool");
    v.mouse("mousedown", xof(2, 10), 50);
    v.mouse("mousedrag", xof(7, 10), 50);
    v.mouse("mousedown", xof(3, 10), 50, VN_MOD_SHIFT);
    EXPECT_EQ(v.x()->selstart, 3);
    EXPECT_EQ(v.x()->selend, 7);
    EXPECT_EQ(v.x()->selside, 0);
    // The pencil takes the selection away.
    v.send("penciltool");
    v.mouse("mousedown", xof(3, 10), 50);
    EXPECT_EQ(v.x()->selstart, -1);
    EXPECT_EQ(v.x()->selend, -1);
}

TEST(ViewMouse, HandScrollsAFifthWithTheModifier) {
    const struct {
        long mods;
        double ox;
    } cases[] = {{0, -10 / (W * 1.2)}, {VN_MOD_SHIFT, -2 / (W * 1.2)}};  // 10 px at zoom 1.2
    for (const auto &k : cases) {
        View v;
        v.send("zoom_in");
        v.send("handtool");
        v.mouse("mousedown", 100, 50, k.mods);
        v.mouse("mousedrag", 90, 50, k.mods);
        EXPECT_DOUBLE_EQ(v.x()->offsetx, k.ox) << k.mods;
        EXPECT_EQ(v.x()->offsety, 0.0);
        v.mouse("mousedrag", -900, 50, k.mods);  // never past the end of the table
        EXPECT_DOUBLE_EQ(v.x()->offsetx, 1 / 1.2 - 1);
    }
}

TEST(ViewMouse, Hint) {
    View v;
    const struct {
        bool notes;
        int32_t value;
        const char *text;
    } cases[] = {
        {true, 61, "X:5 Y:C#3"}, {true, -1, "X:5 Y:-"},  {true, 128, "X:5 Y:+"},
        {false, 61, "X:5 Y:61"}, {false, -7, "X:5 Y:-7"}, {true, 0, "X:5 Y:C-2"},
        {true, 23, "X:5 Y:B-1"}, {true, 24, "X:5 Y:C0"}, {true, 60, "X:5 Y:C3"},
        {true, 127, "X:5 Y:G8"},
    };
    for (const auto &k : cases) {
        v.store()->notename = k.notes;
        grafel_hint(v.x(), 5, k.value);
        EXPECT_STREQ(v.x()->hinttext, k.text);
    }
    v.store()->notename = 0;
    grafel_hint(v.x(), INT32_MIN, INT32_MIN);
    EXPECT_STREQ(v.x()->hinttext, "X:-2147483648 Y:-2147483648");
}

TEST(ViewMouse, MovesShowTheHintAndTheCursorOfTheTool) {
    View v("@size 16 @range 128");
    v.mouse("mouseenter", xof(3, 16), yof(100, 128));
    EXPECT_EQ(v.x()->hover, 1);
    EXPECT_EQ(v.x()->hintvisible, 1);
    v.redraws();
    v.mouse("mousemove", xof(4, 16), yof(90, 128));
    EXPECT_STREQ(v.x()->hinttext, "X:4 Y:90");
    EXPECT_EQ(v.redraws(), 1);
    v.mouse("mousemove", xof(4, 16), yof(90, 128), VN_MOD_SHIFT);  // the preview line shows
    EXPECT_EQ(v.x()->linepreview, 1);
    EXPECT_EQ(v.redraws(), 2);
    v.mouse("mousemove", xof(5, 16), yof(90, 128));  // and is wiped
    EXPECT_EQ(v.redraws(), 2);
    v.setattr("autohint", "0");
    v.mouse("mousemove", xof(5, 16), yof(90, 128));
    EXPECT_EQ(v.x()->hintvisible, 0);
    v.mouse("mouseleave", 0, 0);
    EXPECT_EQ(v.x()->hover, 0);
    EXPECT_EQ(v.x()->linepreview, 0);
    EXPECT_EQ(v.x()->hintvisible, 0);
    EXPECT_EQ(v.values(), std::vector<int32_t>(16, 0));  // moves write nothing
}

TEST(ViewMouse, Keys) {
    const struct {
        long ch;
        int32_t tool;
        long filter;
    } cases[] = {{'b', 0, 0}, {'B', 0, 0}, {'m', 1, 0}, {'M', 1, 0}, {'u', 2, 0},
                 {'U', 2, 0}, {'h', 3, 0}, {'H', 3, 0}, {'x', 2, 1}, {' ', 2, 1}};
    View v;
    for (const auto &k : cases) {
        v.x()->tool = k.filter ? 2 : (k.tool + 1) % 4;
        EXPECT_EQ(v.keyfilter(k.ch), k.filter) << char(k.ch);
        EXPECT_EQ(v.key(k.ch), 0) << char(k.ch);
        EXPECT_EQ(v.x()->tool, k.tool) << char(k.ch);
    }
    v.redraws();
    EXPECT_EQ(v.keyfilter('='), 0);
    v.key('=');
    EXPECT_DOUBLE_EQ(v.x()->zoomx, 1.2);
    v.key('-');
    EXPECT_DOUBLE_EQ(v.x()->zoomx, 1.0);
    EXPECT_EQ(v.redraws(), 4);  // each zoom and each key redraw
    v.key('x');
    EXPECT_EQ(v.redraws(), 0);
}

TEST(ViewMouse, PointersFarOutsideClampAndStoreOnlyInTheTable) {
    View v("@size 8 @range 100");
    v.mouse("mousedown", -1e6, -1e6);
    EXPECT_EQ(v.values()[0], 99);
    v.mouse("mousedrag", 1e6, 1e6);  // a segment from 99 toward 0, a step short of it
    EXPECT_EQ(v.values()[7], 12);
    EXPECT_EQ(v.x()->lastindex, 7);
    v.mouse("mouseup", 1e6, 1e6);
    for (int32_t value : v.values()) {
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 99);
    }
}

TEST(ViewMouse, AStaleAnchorAfterTheTableShrank) {
    View v("@size 16 @range 100");
    v.send("linetool");
    v.mouse("mousedown", xof(15, 16), yof(50, 100));
    v.mouse("mouseup", xof(15, 16), yof(50, 100));
    EXPECT_EQ(v.x()->lastindex, 15);
    v.setattr("size", "4");
    EXPECT_EQ(v.values(), (std::vector<int32_t>{3, 6, 9, 12}));
    // The line starts beyond the end, from the value of the last index: the walk steps
    // through the indexes outside and writes only those inside.
    v.mouse("mousedown", xof(0, 4), yof(0, 100));
    EXPECT_EQ(v.store()->size, 4);
    EXPECT_EQ(v.values(), (std::vector<int32_t>{0, 1, 2, 3}));
    v.setattr("size", "2");
    v.send("penciltool");
    v.x()->lastindex = 15;
    v.mouse("mousedrag", xof(1, 2), yof(60, 100));  // the anchor comes back within
    EXPECT_EQ(v.values()[1], 60);
    EXPECT_EQ(v.x()->lastindex, 1);
}

TEST(ViewMouse, OneNotificationPerSegmentWhateverItsLength) {
    View v("@name ns_t @size 4096");
    Changes counted(v.store());
    auto changes = [&] { return counted.take(); };
    v.send("linetool");
    v.mouse("mousedown", 159, 10);  // a segment across every index
    EXPECT_EQ(changes(), 1);
    v.mouse("mouseup", 159, 10);
    EXPECT_EQ(changes(), 0);  // "editbang" is no data change
    v.send("penciltool");
    v.mouse("mousedown", 0, 100);
    EXPECT_EQ(changes(), 1);
    v.mouse("mousedrag", 150, 20);  // the segment, then the drag's own
    EXPECT_EQ(changes(), 2);
    v.mouse("mouseup", 150, 20);
}
