// snap_test.cpp: a grid of values for what the user writes (`snap`): the pencil, the line tool,
// a typed number and the arrow keys land on its multiples, the operations do not; and
// `fitrange`, which makes every value of the table show.
#include "tests/view/paint_fixture.h"
#include "tests/view/support.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace viewtest;

namespace {

constexpr long kShift = VN_MOD_SHIFT;

void press(const View &v, long character) { vorn::box_key(v.b, character, 0, character); }
void arrow(const View &v, long code, long mods = 0) { vorn::box_key(v.b, code, mods, 0); }

// A view 160 by 128 of 8 elements, 20 pixels each, range 128: y 128 - v - 0.5 is value v.
std::string eight(const std::string &more) { return painttest::grafel_args(160, 128, "@size 8 @range 128 " + more); }
double y_of(double v) { return 128 - v - 0.5; }

}  // namespace

TEST(ViewSnap, ThePencilWritesTheNearestMultipleInsideTheRange) {
    View v(eight("@snap 16"));
    struct Case {
        int index, value, written;
    } const cases[] = {
        {0, 37, 32}, {1, 41, 48}, {2, 40, 48}, {3, 7, 0}, {4, 8, 16}, {5, 127, 112}, {6, 0, 0},
    };
    for (const Case &c : cases) {
        v.mouse("mousedown", c.index * 20 + 10, y_of(c.value));
        v.mouse("mouseup", c.index * 20 + 10, y_of(c.value));
        EXPECT_EQ(v.values()[c.index], c.written) << c.value;
    }
    // Snap off writes what the pointer shows.
    v.setattr("snap", "0");
    v.mouse("mousedown", 10, y_of(37));
    v.mouse("mouseup", 10, y_of(37));
    EXPECT_EQ(v.values()[0], 37);
}

TEST(ViewSnap, TheLineToolAndAPencilDragLeaveOnlyMultiples) {
    View v(eight("@snap 16"));
    v.send("linetool");
    v.mouse("mousedown", 10, y_of(3));
    v.mouse("mousedrag", 150, y_of(120));
    v.mouse("mouseup", 150, y_of(120));
    const std::vector<int32_t> line = v.values();
    for (int32_t k : line) EXPECT_EQ(k % 16, 0) << k;
    EXPECT_LE(line.front(), 16);
    EXPECT_EQ(line.back(), 112);  // 120's nearest multiple, 128, is past the range
    EXPECT_TRUE(std::is_sorted(line.begin(), line.end()));
    EXPECT_NE(line[3], line[4]);
    v.send("penciltool");
    v.mouse("mousedown", 10, y_of(100));
    for (int i = 1; i < 8; ++i) v.mouse("mousedrag", i * 20 + 10, y_of(100 - 13 * i));
    v.mouse("mouseup", 150, y_of(9));
    for (int32_t k : v.values()) EXPECT_EQ(k % 16, 0) << k;
}

TEST(ViewSnap, TypedNumbersAndTheArrowsLandOnMultiplesAndTheOperationsDoNot) {
    View v("@size 6 @range 1000 @signed 1 @snap 16");
    std::copy_n(std::vector<int32_t>{33, 48, -5, 32, 0, 999}.begin(), 6, v.store()->values);
    v.x()->selstart = 0;
    v.x()->selend = 4;
    arrow(v, VN_KEY_UP);
    EXPECT_EQ(v.values(), (std::vector<int32_t>{48, 64, 0, 48, 0, 999}));
    arrow(v, VN_KEY_DOWN);
    arrow(v, VN_KEY_DOWN);
    EXPECT_EQ(v.values(), (std::vector<int32_t>{16, 32, -32, 16, 0, 999}));
    arrow(v, VN_KEY_UP, kShift);  // ten multiples
    EXPECT_EQ(v.values(), (std::vector<int32_t>{176, 192, 128, 176, 0, 999}));
    // The two runs of keys are two steps.
    v.send("undo");
    EXPECT_EQ(v.values(), (std::vector<int32_t>{16, 32, -32, 16, 0, 999}));
    // Off the grid: the next multiple, then along it; the range still bounds it.
    v.x()->selstart = 4;
    v.x()->selend = 6;
    v.send("fill 990");
    arrow(v, VN_KEY_UP);
    EXPECT_EQ(v.values()[4], 992);
    arrow(v, VN_KEY_UP);
    EXPECT_EQ(v.values()[4], 1000);  // the top of a signed range of 1000
    // A number typed and Return: its nearest multiple, halves away from zero.
    for (const char *typed : {"37", "-24", "8"}) {
        for (const char *c = typed; *c; ++c) press(v, *c);
        press(v, VN_KEY_RETURN);
        const int32_t want = std::string(typed) == "37" ? 32 : std::string(typed) == "-24" ? -32 : 16;
        EXPECT_EQ(v.values()[4], want) << typed;
        EXPECT_EQ(v.values()[5], want) << typed;
    }
    // The operations are not snapped.
    v.send("shift 3");
    EXPECT_EQ(v.values()[4], 19);
    v.send("setvalues 37");
    EXPECT_EQ(v.values()[4], 37);
}

TEST(ViewSnap, RefusesAStepBelowZero) {
    View v("@snap 4");
    Console console;
    v.setattr("snap", "-1");
    EXPECT_EQ(v.x()->snap, 4);
    ASSERT_FALSE(console.lines.empty());
    EXPECT_NE(console.lines[0].find("snap: -1 is not a step"), std::string::npos) << console.lines[0];
}

// After an import of values beyond the range, fitrange makes every one of them show.
TEST(ViewFitRange, MakesAnImportedRangeVisible) {
    char dir[] = "/tmp/fitrange_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/far.txt";
    std::ofstream(file) << "5000 -7000 3 12\n";
    View v(painttest::grafel_args(160, 128, "@range 128"));
    v.send("import " + file);
    vorn::run_deferred();
    ASSERT_EQ(v.values(), (std::vector<int32_t>{5000, -7000, 3, 12}));
    v.send("fitrange");
    EXPECT_EQ(v.attr("range"), "7001");
    EXPECT_EQ(v.attr("signed"), "0");
    v.setattr("signed", "1");
    const grafel_frame f = grafel_frame_make(160, 128, v.store());
    for (int32_t k : v.values()) {
        const double y = grafel_value_to_y(f, k);
        EXPECT_GE(y, 0) << k;
        EXPECT_LE(y, 128) << k;
    }
    struct Case {
        std::vector<int32_t> values;
        const char *range;
    } const cases[] = {
        {{0, 0}, "2"}, {{1, 0}, "2"}, {{0, 2}, "3"}, {{-1, 0}, "2"}, {{INT32_MIN, 0}, "2147483647"},
        {{INT32_MAX, 7}, "2147483647"},
    };
    for (const Case &c : cases) {
        v.setattr("size", std::to_string(c.values.size()));
        std::copy(c.values.begin(), c.values.end(), v.store()->values);
        v.send("fitrange");
        EXPECT_EQ(v.attr("range"), c.range) << c.values[0];
    }
    std::remove(file.c_str());
    rmdir(dir);
}
