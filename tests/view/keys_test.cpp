// keys_test.cpp: the keys beyond the tools, as the host gives them (keyfilter, then key): a
// number typed into the view on a selection and under the pointer, and the arrow keys that
// nudge the selected values and move the selection, with the undo steps each makes.
#include "tests/view/paint_fixture.h"
#include "tests/view/support.h"

#include "view/history.h"

#include <string>
#include <vector>

using namespace viewtest;

namespace {

constexpr long kShift = VN_MOD_SHIFT;

// A key as a window gives it: a text character, or a key code with none (the arrows).
void press(const View &v, long character, long mods = 0) { vorn::box_key(v.b, character, mods, character); }
void arrow(const View &v, long code, long mods = 0) { vorn::box_key(v.b, code, mods, 0); }
void type(const View &v, const std::string &keys) {
    for (char c : keys) press(v, c);
}

void select(const View &v, int32_t s, int32_t e) {
    v.x()->selstart = s;
    v.x()->selend = e;
}

std::vector<int32_t> fill(const View &v, std::vector<int32_t> values) {
    std::copy(values.begin(), values.end(), v.store()->values);
    return values;
}

}  // namespace

TEST(ViewKeys, ANumberTypedIntoASelectionSetsItOnReturn) {
    View v("@name k_sel @size 8 @range 100");
    const std::vector<int32_t> before = fill(v, {1, 2, 3, 4, 5, 6, 7, 8});
    select(v, 2, 5);
    struct Case {
        const char *keys;  // \b Backspace, \r Return, \x1b Escape
        std::vector<int32_t> after;
    };
    const Case cases[] = {
        {"64\r", {1, 2, 64, 64, 64, 6, 7, 8}},
        {"-12\r", {1, 2, -12, -12, -12, 6, 7, 8}},
        {"123\b\b9\r", {1, 2, 19, 19, 19, 6, 7, 8}},
        {"5-5\r", {1, 2, 55, 55, 55, 6, 7, 8}},  // a minus counts only first
        {"99999999999999999999999\r", {1, 2, INT32_MAX, INT32_MAX, INT32_MAX, 6, 7, 8}},
        {"64\x1b", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"-\r", {1, 2, 3, 4, 5, 6, 7, 8}},   // no digit: nothing set
        {"7\b\r", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"4bmuh=2\r", {1, 2, 42, 42, 42, 6, 7, 8}},  // the tool keys are the number's now
        // What import takes for one number, taken toward zero as import takes it; a key that
        // cannot go on the number is not typed.
        {"1.5\r", {1, 2, 1, 1, 1, 6, 7, 8}},
        {"-2.9\r", {1, 2, -2, -2, -2, 6, 7, 8}},
        {"1e5\r", {1, 2, 100000, 100000, 100000, 6, 7, 8}},
        {"2.5E1\r", {1, 2, 25, 25, 25, 6, 7, 8}},
        {"25e-1\r", {1, 2, 2, 2, 2, 6, 7, 8}},
        {"5e9\r", {1, 2, INT32_MAX, INT32_MAX, INT32_MAX, 6, 7, 8}},
        {"1.2.3\r", {1, 2, 1, 1, 1, 6, 7, 8}},     // one point: 1.23
        {"1e5e.+\r", {1, 2, 100000, 100000, 100000, 6, 7, 8}},  // one exponent, no point in it
        {"-e3\r", {1, 2, -3, -3, -3, 6, 7, 8}},    // no exponent before a digit
        {"1 2\r", {1, 2, 12, 12, 12, 6, 7, 8}},    // a space ends nothing and is not typed
        {"1e\r", {1, 2, 3, 4, 5, 6, 7, 8}},         // no number yet: nothing set
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        fill(v, before);
        type(v, c.keys);
        EXPECT_EQ(v.values(), c.after);
        EXPECT_EQ(v.x()->entryopen, 0);
        EXPECT_EQ(v.x()->tool, GRAFEL_TOOL_PENCIL);
        if (c.after != before) {
            v.send("undo");  // one step
            EXPECT_EQ(v.values(), before);
        }
    }
}

TEST(ViewKeys, ANumberTypedUnderThePointerSetsThatIndex) {
    View v("@name k_ptr @size 8 @range 100");
    const std::vector<int32_t> before = fill(v, {1, 2, 3, 4, 5, 6, 7, 8});
    v.send("selecttool");
    type(v, "5\r");  // the pointer is not over the view: nothing opens
    EXPECT_EQ(v.values(), before);
    v.mouse("mousemove", 6 * 20 + 5, 50);  // over index 6
    type(v, "77\r");
    EXPECT_EQ(v.values(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 77, 8}));
    // Without a selection a minus zooms out, as it always did, and opens nothing.
    v.send("zoom_in");
    press(v, '-');
    EXPECT_EQ(v.x()->entryopen, 0);
    EXPECT_EQ(v.x()->zoomx, 1.0);
    // A click outside the field ends the number without setting it.
    type(v, "3");
    EXPECT_EQ(v.x()->entryopen, 1);
    v.mouse("mousedown", 20, 50);
    v.mouse("mouseup", 20, 50);
    EXPECT_EQ(v.x()->entryopen, 0);
    EXPECT_EQ(v.values(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 77, 8}));
    // A read-only view opens no field.
    v.setattr("readonly", "1");
    type(v, "9\r");
    EXPECT_EQ(v.values()[1], 2);
}

TEST(ViewKeys, UpAndDownNudgeTheSelectionWithinTheRange) {
    View v("@name k_nudge @size 6 @range 100");
    fill(v, {0, 50, 95, 99, 150, -5});
    select(v, 1, 6);
    arrow(v, VN_KEY_UP);
    EXPECT_EQ(v.values(), (std::vector<int32_t>{0, 51, 96, 99, 150, 0}));
    arrow(v, VN_KEY_UP, kShift);
    EXPECT_EQ(v.values(), (std::vector<int32_t>{0, 61, 99, 99, 150, 10}));
    arrow(v, VN_KEY_DOWN, kShift);
    arrow(v, VN_KEY_DOWN, kShift);
    EXPECT_EQ(v.values(), (std::vector<int32_t>{0, 41, 79, 79, 89, 0}));
    v.setattr("signed", "1");
    arrow(v, VN_KEY_DOWN, kShift);
    EXPECT_EQ(v.values(), (std::vector<int32_t>{0, 31, 69, 69, 79, -10}));
    select(v, -1, -1);
    arrow(v, VN_KEY_UP);  // nothing selected: nothing moves
    EXPECT_EQ(v.values(), (std::vector<int32_t>{0, 31, 69, 69, 79, -10}));
}

TEST(ViewKeys, ARunOfOneArrowKeyIsOneUndoStep) {
    View v("@name k_steps @size 4 @range 100");
    const std::vector<int32_t> start = fill(v, {10, 20, 30, 40});
    select(v, 0, 2);
    for (int i = 0; i < 5; ++i) arrow(v, VN_KEY_UP, i == 2 ? kShift : 0);
    EXPECT_EQ(v.values(), (std::vector<int32_t>{24, 34, 30, 40}));
    for (int i = 0; i < 2; ++i) arrow(v, VN_KEY_DOWN);  // another key: a step of its own
    v.send("undo");
    EXPECT_EQ(v.values(), (std::vector<int32_t>{24, 34, 30, 40}));
    v.send("undo");
    EXPECT_EQ(v.values(), start);
    v.send("redo");
    EXPECT_EQ(v.values(), (std::vector<int32_t>{24, 34, 30, 40}));
    // Up, an edit between, Up: two steps.
    arrow(v, VN_KEY_UP);
    v.send("invert");
    arrow(v, VN_KEY_UP);
    v.send("undo");
    v.send("undo");
    v.send("undo");
    EXPECT_EQ(v.values(), (std::vector<int32_t>{24, 34, 30, 40}));
    // Up, a move of the selection, Up: two steps, on two runs.
    arrow(v, VN_KEY_UP);
    arrow(v, VN_KEY_RIGHT);
    arrow(v, VN_KEY_UP);
    EXPECT_EQ(v.values(), (std::vector<int32_t>{25, 36, 31, 40}));
    v.send("undo");
    EXPECT_EQ(v.values(), (std::vector<int32_t>{25, 35, 30, 40}));
}

TEST(ViewKeys, ArrowsAgainstTheEndOfTheRangeChangeNothing) {
    // Values already at the end a key pushes them to: no change, no bang, no step; a value
    // short of it moves, and the presses after that one are nothing again.
    struct Case {
        const char *what;
        const char *args;
        long code;
        std::vector<int32_t> start;
        std::vector<int32_t> end;  // after five presses
        int moved;                 // presses that changed something
    };
    const Case cases[] = {
        {"Down at the bottom", "@size 3 @range 100", VN_KEY_DOWN, {0, 0, 7}, {0, 0, 7}, 0},
        {"Up at the top", "@size 3 @range 100", VN_KEY_UP, {99, 99, 7}, {99, 99, 7}, 0},
        {"Down, signed", "@size 3 @range 100 @signed 1", VN_KEY_DOWN, {-100, -100, 7}, {-100, -100, 7}, 0},
        {"Down, two short", "@size 3 @range 100", VN_KEY_DOWN, {0, 2, 7}, {0, 0, 7}, 2},
        {"Up, one short", "@size 3 @range 100", VN_KEY_UP, {98, 99, 7}, {99, 99, 7}, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        View v(std::string("@name k_end ") + k.args);
        Box t("table k_end", "t");
        Watch bangs(t.obj(), 1);
        Changes changes(v.store());
        fill(v, k.start);
        select(v, 0, 2);
        for (int i = 0; i < 5; ++i) arrow(v, k.code);
        EXPECT_EQ(v.values(), k.end);
        EXPECT_EQ(bangs.take().size(), static_cast<size_t>(k.moved));
        EXPECT_EQ(changes.take(), k.moved);
        EXPECT_EQ(grafel_canundo(v.x()), k.moved > 0);
        v.send("undo");
        EXPECT_EQ(v.values(), k.start);
        EXPECT_FALSE(grafel_canundo(v.x()));
    }
}

TEST(ViewKeys, LeftAndRightMoveOrWidenTheSelection) {
    View v("@name k_move @size 6");
    select(v, 2, 4);
    struct Step {
        long code, mods;
        int32_t s, e;
    };
    const Step steps[] = {
        {VN_KEY_LEFT, 0, 1, 3},      {VN_KEY_LEFT, 0, 0, 2},      {VN_KEY_LEFT, 0, 0, 2},
        {VN_KEY_RIGHT, kShift, 0, 3}, {VN_KEY_RIGHT, 0, 1, 4},    {VN_KEY_RIGHT, 0, 2, 5},
        {VN_KEY_RIGHT, 0, 3, 6},     {VN_KEY_RIGHT, 0, 3, 6},     {VN_KEY_RIGHT, kShift, 3, 6},
        {VN_KEY_LEFT, kShift, 2, 6},
    };
    for (const Step &s : steps) {
        arrow(v, s.code, s.mods);
        EXPECT_EQ(v.x()->selstart, s.s);
        EXPECT_EQ(v.x()->selend, s.e);
    }
    EXPECT_FALSE(grafel_canundo(v.x()));  // moving the selection is no edit
}

TEST(ViewKeys, TheFieldIsDrawnInTheHintsCornerAndAClickIntoItKeepsIt) {
    View v("@name k_field @size 8 @range 100 @textcolor 1 0 0 1 @bgcolor 1 1 1 1");
    select(v, 2, 5);
    auto red = [](const testpic::Rgba8 &p) { return p.r > 200 && p.g < 60 && p.b < 60 && p.a > 200; };
    EXPECT_FALSE(red(painttest::paint(v).at(4, 10)));
    type(v, "64");
    testpic::Picture open = painttest::paint(v);
    const vn_rect r = v.x()->entryrect;
    ASSERT_GT(r.width, 8);
    // The frame's left and top lines in the text colour, the background inside.
    EXPECT_TRUE(red(open.at(4, 10)));
    EXPECT_TRUE(red(open.at(10, 4)));
    EXPECT_EQ(open.at(int(r.x + r.width) - 3, int(r.y + r.height) - 3).r, 255);
    EXPECT_FALSE(red(open.at(int(r.x + r.width) - 3, int(r.y + r.height) - 3)));
    v.mouse("mousedown", r.x + 2, r.y + 2);
    v.mouse("mouseup", r.x + 2, r.y + 2);
    EXPECT_EQ(v.x()->entryopen, 1);
    type(v, "\x1b");
    EXPECT_FALSE(red(painttest::paint(v).at(4, 10)));
}
