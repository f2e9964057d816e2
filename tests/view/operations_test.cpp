// operations_test.cpp: the operations on the selected run, each against a plain loop of its
// own (on a selection, on the whole table, on runs of one and two, signed and unsigned, at the
// ends of int32); undo and redo of each; one notification and one bang each; refusals.
#include "tests/view/support.h"

#include "view/operations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <numeric>

using namespace viewtest;

namespace {

// In `normalize` the spread of an int32 run, up to 2^32 - 1, is multiplied by the width of the
// range, which comes close to 2^63 for the large range below. With 128 bits the reference loops
// never have to think about overflow.
__extension__ typedef __int128 i128;

// Narrows only after clamping, so a result past int32 sticks at the nearer end instead of
// wrapping. The explicit template argument brings both bounds to the type of `v`.
int32_t clamp32(i128 v) { return static_cast<int32_t>(std::clamp<i128>(v, INT32_MIN, INT32_MAX)); }

// num / den to the nearest, halves away from zero, den > 0.
i128 nearest(i128 num, i128 den) {
    // Rounds the magnitude and puts the sign back at the end, since integer division truncates
    // toward zero. For -3 / 2: a = 3, q = 1, the remainder 1 doubled reaches 2, so q = 2 and the
    // result is -2.
    i128 a = num < 0 ? -num : num;
    i128 q = a / den;
    if (2 * (a % den) >= den) ++q;
    return num < 0 ? -q : q;
}

// One message and the loop that predicts its effect. `expect` is a plain function pointer, so an
// operation's argument is baked in as a template parameter, and `v` comes by value, so the
// caller's table stays as it was.
struct Op {
    const char *message;  // as sent to the view
    // The run [s, e) of `v` as the operation leaves it, by the plainest loop; lo .. hi the
    // table's value range.
    std::vector<int32_t> (*expect)(std::vector<int32_t> v, int64_t s, int64_t e, int64_t lo, int64_t hi,
                                   bool issigned);
};

// Reads from a copy, because the second half of the run would otherwise read values the first half
// has already overwritten.
std::vector<int32_t> reversed(std::vector<int32_t> v, int64_t s, int64_t e, int64_t, int64_t, bool) {
    std::vector<int32_t> old = v;
    for (int64_t i = s; i < e; ++i) v[i] = old[e - 1 - (i - s)];
    return v;
}

// A positive K moves values toward higher indexes, and those pushed off the end come back at the
// start.
template <int64_t K>
std::vector<int32_t> rotated(std::vector<int32_t> v, int64_t s, int64_t e, int64_t, int64_t, bool) {
    std::vector<int32_t> old = v;
    int64_t n = e - s;
    for (int64_t i = 0; i < n; ++i) {
        // `%` keeps the sign of the dividend, so a negative K can give a negative place, mended on
        // the next line. With K = -2 and n = 6, i = 0 gives -2 and lands at 4.
        int64_t to = (i + K) % n;
        v[s + (to < 0 ? to + n : to)] = old[s + i];
    }
    return v;
}

// The sum is taken in 128 bits before clamping, so INT32_MAX shifted by 7 stays INT32_MAX.
template <int64_t D>
std::vector<int32_t> shifted(std::vector<int32_t> v, int64_t s, int64_t e, int64_t, int64_t, bool) {
    for (int64_t i = s; i < e; ++i) v[i] = clamp32(i128{v[i]} + D);
    return v;
}

// The factor is the ratio Num / Den, 3 and 2 for 1.5. The ratios used below are exact in a double,
// and so are their products with an int32, so only std::round rounds, halves away from zero: -3 *
// 1.5 = -4.5 becomes -5.
template <int Num, int Den>
std::vector<int32_t> scaled(std::vector<int32_t> v, int64_t s, int64_t e, int64_t, int64_t, bool) {
    for (int64_t i = s; i < e; ++i) v[i] = clamp32(static_cast<i128>(std::round(double(v[i]) * (double(Num) / Den))));
    return v;
}

// The sign of the step makes no difference, but it must not be 0, which would divide by zero. The
// multiple can leave int32: with step 4294967296, INT32_MIN is exactly half a step, rounds to
// -4294967296 and clamps back to INT32_MIN, while INT32_MAX falls just short of half and becomes
// 0.
template <int64_t Step>
std::vector<int32_t> quantized(std::vector<int32_t> v, int64_t s, int64_t e, int64_t, int64_t, bool) {
    const i128 step = Step < 0 ? -Step : Step;
    for (int64_t i = s; i < e; ++i) v[i] = clamp32(nearest(v[i], step) * step);
    return v;
}

template <int64_t V>
std::vector<int32_t> filled(std::vector<int32_t> v, int64_t s, int64_t e, int64_t, int64_t, bool) {
    for (int64_t i = s; i < e; ++i) v[i] = clamp32(V);
    return v;
}

// Unsigned values are mirrored within 0 .. hi, signed ones about 0. A value outside the range
// stays outside: with hi = 127, -3 becomes 130. Negating INT32_MIN gives 2^31, which clamps to
// INT32_MAX.
std::vector<int32_t> inverted(std::vector<int32_t> v, int64_t s, int64_t e, int64_t, int64_t hi, bool issigned) {
    for (int64_t i = s; i < e; ++i) v[i] = clamp32(issigned ? -i128{v[i]} : i128{hi} - v[i]);
    return v;
}

// Maps the smallest value to lo and the largest to hi; a flat run has no spread to divide by and
// stays as it is. What is rounded is the distance from lo: 50 in a run from -100 to 99, range -100
// .. 100, gives 150 * 200 / 199 = 150.75, so 151 above lo, which is 51.
std::vector<int32_t> normalized(std::vector<int32_t> v, int64_t s, int64_t e, int64_t lo, int64_t hi, bool) {
    int32_t m = *std::min_element(v.begin() + s, v.begin() + e), M = *std::max_element(v.begin() + s, v.begin() + e);
    if (m == M) return v;
    for (int64_t i = s; i < e; ++i) v[i] = static_cast<int32_t>(lo + nearest(i128{v[i] - i128{m}} * (hi - lo), i128{M} - m));
    return v;
}

// The two ends keep their values, and a run of one would divide by zero. The offset from the first
// value is rounded, not the sum: from -2000000000 to 1999999999 over seven values, the first
// offset 666666666.5 becomes 666666667, giving -1333333333, where rounding the sum would give
// -1333333334.
std::vector<int32_t> ramped(std::vector<int32_t> v, int64_t s, int64_t e, int64_t, int64_t, bool) {
    if (e - s < 2) return v;
    i128 a = v[s], b = v[e - 1];
    for (int64_t k = 0; k < e - s; ++k) v[s + k] = static_cast<int32_t>(a + nearest((b - a) * k, e - s - 1));
    return v;
}

// Insertion into order, one value at a time: a sort that shares nothing with std::sort.
template <bool Down>
std::vector<int32_t> sorted(std::vector<int32_t> v, int64_t s, int64_t e, int64_t, int64_t, bool) {
    // The `j > s` test comes first, so nothing before the run is compared or moved.
    for (int64_t i = s + 1; i < e; ++i)
        for (int64_t j = i; j > s && (Down ? v[j - 1] < v[j] : v[j - 1] > v[j]); --j) std::swap(v[j - 1], v[j]);
    return v;
}

// The window is cut at the ends of the run, not of the table, and the mean divides by the values
// actually inside, at least one. Reading from `old` keeps smoothed values out of later means. With
// N = 1, a step from 0 to 100 becomes 0, 33, 67, 100.
template <int64_t N>
std::vector<int32_t> smoothed(std::vector<int32_t> v, int64_t s, int64_t e, int64_t, int64_t, bool) {
    std::vector<int32_t> old = v;
    for (int64_t i = s; i < e; ++i) {
        i128 sum = 0, count = 0;
        for (int64_t j = i - N; j <= i + N; ++j)
            if (j >= s && j < e) sum += old[j], ++count;
        v[i] = static_cast<int32_t>(nearest(sum, count));
    }
    return v;
}

// Nothing ties a message to its template argument, so the two must be changed together. `rotate`
// and `smooth` without a number are expected to act as with 1.
const Op kOps[] = {
    {"reverse", reversed},
    {"rotate", rotated<1>},
    {"rotate 3", rotated<3>},
    {"rotate -2", rotated<-2>},
    {"rotate -1000000007", rotated<-1000000007>},
    {"shift 7", shifted<7>},
    {"shift -2147483647", shifted<-2147483647>},
    {"shift 2147483647", shifted<2147483647>},
    {"shift 99999999999999", shifted<99999999999999>},
    {"shift -99999999999999", shifted<-99999999999999>},
    {"scale 1.5", scaled<3, 2>},
    {"scale -0.5", scaled<-1, 2>},
    {"scale -1", scaled<-1, 1>},
    {"scale 3", scaled<3, 1>},
    {"quantize 10", quantized<10>},
    {"quantize -4", quantized<-4>},
    {"quantize 2147483647", quantized<2147483647>},
    {"quantize 4294967296", quantized<4294967296>},
    {"quantize 99999999999999", quantized<99999999999999>},
    {"fill 42", filled<42>},
    {"fill -99999999999", filled<-99999999999>},
    {"invert", inverted},
    {"normalize", normalized},
    {"ramp", ramped},
    {"smooth", smoothed<1>},
    {"smooth 2", smoothed<2>},
    {"smooth 0", smoothed<0>},
    {"smooth 50", smoothed<50>},
    {"smooth 5000", smoothed<5000>},
    {"sort", sorted<false>},
    {"sort down", sorted<true>},
};

// Longer than the blocks the passes work in, with values of every size.
std::vector<int32_t> long_run() {
    std::vector<int32_t> v(10007);
    uint32_t r = 12345;
    for (int32_t &k : v) {
        // Unsigned arithmetic wraps, so the sequence is the same in each run. The shift by 0 to 30
        // places then spreads the magnitudes from full int32 down to a bit or two, signs kept.
        r = r * 1103515245u + 12345u;
        k = static_cast<int32_t>(r) >> (r % 31);
    }
    return v;
}

// Where each operation is tried: a table, its range and sign, and the selection.
struct Where {
    const char *what;
    std::vector<int32_t> values;
    // Unsigned tables run over 0 .. range - 1, signed ones over -range .. range with both ends
    // included. The values listed may lie outside, as -3 does in the first case.
    int32_t range;
    bool issigned;
    int32_t selstart, selend;  // -1 -1: nothing selected
};

// The run of one meets the divisions by zero, the negative halves the rounding of ties, the ends
// of int32 the clamping. The long selection leaves three values before it and six after it that
// must not move.
const Where kWheres[] = {
    {"a selection", {5, -3, 9, 9, 0, 127, 64, 2, 30, 1}, 128, false, 2, 8},
    {"the whole table", {5, -3, 9, 9, 0, 127, 64, 2, 30, 1, 77}, 128, false, -1, -1},
    {"a run of one", {5, 6, 7, 8}, 128, false, 1, 2},
    {"a run of two", {5, 6, 7, 8}, 128, false, 2, 4},
    {"a signed table", {-100, 50, 0, -1, 99, -7, 3}, 100, true, 0, 7},
    {"a step", {0, 0, 0, 0, 100, 100, 100, 100}, 128, false, -1, -1},
    {"negative halves", {-1, 0, -3, 0, -6}, 10, true, -1, -1},
    {"ramp ends", {-2000000000, 4, 4, 4, 4, 4, 1999999999}, 100, true, -1, -1},
    {"ends of int32", {INT32_MIN, INT32_MAX, INT32_MIN + 1, INT32_MAX - 1, -1, 0, 1, 3}, 1000, true, -1, -1},
    {"a large range", {INT32_MIN, 0, INT32_MAX, 12345}, INT32_MAX, false, -1, -1},
    {"a long selection", long_run(), 1000, true, 3, 10001},
};

// The size has to be set before the copy, or a longer run would be written past the end of the
// previous, shorter table.
void load(const View &v, const Where &w) {
    v.setattr("size", std::to_string(w.values.size()));
    v.setattr("range", std::to_string(w.range));
    v.setattr("signed", w.issigned ? "1" : "0");
    std::copy(w.values.begin(), w.values.end(), v.store()->values);
    v.x()->selstart = w.selstart;
    v.x()->selend = w.selend;
}

// Compared as text, a failing run is printed whole, where gtest cuts a long container short.
std::string show(const std::vector<int32_t> &v) {
    std::string s;
    for (int32_t k : v) s += std::to_string(k) + " ";
    return s;
}

}  // namespace

TEST(ViewOperations, EachAgainstItsPlainLoopAndBackThroughUndo) {
    View v("@name op_table");
    Box t("table op_table", "t");
    Watch bangs(t.obj(), 1);
    Changes changes(v.store());
    for (const Op &op : kOps) {
        for (const Where &w : kWheres) {
            SCOPED_TRACE(std::string(op.message) + " on " + w.what);
            load(v, w);
            // Drops whatever `load` and the previous round's undo and redo set off, so that the
            // counts below belong to this operation alone.
            bangs.take();
            changes.take();
            int64_t s = w.selstart < 0 ? 0 : w.selstart, e = w.selstart < 0 ? int64_t(w.values.size()) : w.selend;
            int64_t lo = w.issigned ? -int64_t{w.range} : 0, hi = w.issigned ? w.range : w.range - 1;
            const std::vector<int32_t> want = op.expect(w.values, s, e, lo, hi, w.issigned);
            v.send(op.message);
            // Fatal, because undo and redo mean little after a wrong result; it ends the whole
            // test, so later combinations are not tried.
            ASSERT_EQ(show(v.values()), show(want));
            EXPECT_EQ(v.x()->selstart, w.selstart);
            EXPECT_EQ(v.x()->selend, w.selend);
            // What leaves the values as they were may or may not be a step of its own (see
            // RunsOfOneRecordNoStep).
            if (want == w.values) continue;
            EXPECT_EQ(changes.take(), 1);
            EXPECT_EQ(bangs.take().size(), 1u);
            v.send("undo");
            EXPECT_EQ(show(v.values()), show(w.values));
            v.send("redo");
            EXPECT_EQ(show(v.values()), show(want));
            // The second undo shows that a redone step can itself be undone.
            v.send("undo");
            EXPECT_EQ(show(v.values()), show(w.values));
        }
    }
}

TEST(ViewOperations, RunsOfOneRecordNoStep) {
    View v("@name op_one @size 4");
    v.send("set 0 1 2 3 4");
    v.send("shift 1");  // one step on the whole table
    v.send("selecttool");
    v.x()->selstart = 2;
    v.x()->selend = 3;
    for (const char *m : {"reverse", "rotate 5", "ramp", "smooth 3"}) v.send(m);
    v.send("undo");  // the shift, not any of those
    EXPECT_EQ(v.values(), (std::vector<int32_t>{1, 2, 3, 4}));
    // With the shift undone nothing is left, so neither the `set` nor the four operations on the
    // run of one recorded a step.
    EXPECT_FALSE(grafel_canundo(v.x()));
}

TEST(ViewOperations, RandomizeCoversTheRangeAndRepeatsWithTheSeed) {
    View v("@name op_random @size 4000 @range 4 @signed 1");
    auto draw = [&](uint32_t seed) {
        vorn::random_seed(seed);
        v.send("randomize");
        return v.values();
    };
    // The last draw differs only in its seed, so equal results there would mean that the seed is
    // ignored.
    std::vector<int32_t> a = draw(7), b = draw(7), c = draw(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    for (int32_t k = -4; k <= 4; ++k) {
        auto count = std::count(a.begin(), a.end(), k);
        // Nine values, 4000 draws: each about 444 times; far outside that is no uniform draw.
        EXPECT_GT(count, 300) << k;
        EXPECT_LT(count, 600) << k;
    }
    EXPECT_EQ(std::count_if(a.begin(), a.end(), [](int32_t k) { return k < -4 || k > 4; }), 0);
}

TEST(ViewOperations, RefusalsSayWhatAndChangeNothing) {
    View v("@name op_refuse @size 4");
    v.send("set 0 1 2 3 4");
    struct Case {
        const char *message, *line;
    };
    const Case cases[] = {
        {"shift", "error v: shift: needs a number"},
        {"shift x", "error v: shift: x is not a number"},
        {"fill 1 2", "error v: fill: takes one number"},
        {"reverse 1", "error v: reverse: takes no arguments"},
        {"quantize 0", "error v: quantize: the step must not be 0"},
        {"smooth -1", "error v: smooth: the number of neighbours must not be below 0"},
        {"setvalues", "error v: setvalues: needs one number"},
        {"sort up", "error v: sort: takes no argument, or down"},
        {"sort down 2", "error v: sort: takes no argument, or down"},
        {"shuffle 3", "error v: shuffle: takes no arguments"},
    };
    for (const Case &c : cases) {
        // A new console for each message, so the lines compared are those of this message alone.
        Console console;
        v.send(c.message);
        EXPECT_EQ(console.lines, std::vector<std::string>{c.line}) << c.message;
    }
    v.setattr("readonly", "1");
    for (const char *m : {"reverse", "rotate", "shift 1", "scale 2", "quantize 3", "fill 1", "invert",
                          "normalize", "randomize", "ramp", "smooth", "setvalues 9", "sort", "sort down",
                          "shuffle"}) {
        Console console;
        v.send(m);
        // Cuts the message at its first space, since the refusal names the operation without its
        // argument: `sort down` reports as `sort`.
        std::string name(m, std::strcspn(m, " "));
        EXPECT_EQ(console.lines, std::vector<std::string>{"error v: " + name + ": the view is read-only; the table is unchanged"});
    }
    EXPECT_EQ(v.values(), (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST(ViewOperations, SetValuesTakesTheSelectionOrTheIndexUnderThePointer) {
    View v("@name op_set @size 8");
    v.send("setvalues 5");  // nothing selected, no pointer: the whole table
    EXPECT_EQ(v.values(), std::vector<int32_t>(8, 5));
    v.send("selecttool");
    // Each index is 160 / 8 = 20 wide, so x = 61 lies just inside index 3.
    v.mouse("mousemove", 3 * 160.0 / 8 + 1, 50);  // over index 3
    v.send("setvalues -9999999999");
    EXPECT_EQ(v.values(), (std::vector<int32_t>{5, 5, 5, INT32_MIN, 5, 5, 5, 5}));
    // The pointer is still over index 3, so this also shows that a selection takes precedence over
    // it.
    v.x()->selstart = 5;
    v.x()->selend = 7;
    v.send("setvalues 1");
    EXPECT_EQ(v.values(), (std::vector<int32_t>{5, 5, 5, INT32_MIN, 5, 1, 1, 5}));
    v.send("undo");
    v.send("undo");
    EXPECT_EQ(v.values(), std::vector<int32_t>(8, 5));
}

TEST(ViewOperations, ShuffleIsAPermutationOfTheRunRepeatedByTheSeed) {
    View v("@name op_shuffle @size 12");
    Box t("table op_shuffle", "t");
    Watch bangs(t.obj(), 1);
    Changes changes(v.store());
    const std::vector<int32_t> start{9, 1, 8, 2, 7, 3, 6, 4, 5, 0, 11, 10};
    // Writes the start values back in place before each shuffle, so two results differ only
    // through the seed.
    auto shuffled = [&](uint32_t seed) {
        std::copy(start.begin(), start.end(), v.store()->values);
        vorn::random_seed(seed);
        v.send("shuffle");
        return v.values();
    };
    v.x()->selstart = 2;
    v.x()->selend = 10;
    bangs.take();
    changes.take();
    const std::vector<int32_t> a = shuffled(3);
    EXPECT_EQ(changes.take(), 1);
    EXPECT_EQ(bangs.take().size(), 1u);
    v.send("undo");
    EXPECT_EQ(v.values(), start);
    v.send("redo");
    EXPECT_EQ(v.values(), a);
    EXPECT_EQ(a, shuffled(3));
    EXPECT_NE(a, shuffled(4));
    // Outside the selection nothing moves; inside it, the same values in another order.
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + 2, start.begin()));
    EXPECT_TRUE(std::equal(a.begin() + 10, a.end(), start.begin() + 10));
    EXPECT_TRUE(std::is_permutation(a.begin() + 2, a.begin() + 10, start.begin() + 2));
    // Each of the six orders of three values about as often as the others.
    v.setattr("size", "3");
    v.x()->selstart = v.x()->selend = -1;
    // Seeded once, outside the loop: seeding in each round would draw the same order 6000 times.
    vorn::random_seed(11);
    std::map<std::vector<int32_t>, int> seen;
    for (int k = 0; k < 6000; ++k) {
        // Each round starts from the same order, so the tally measures a single shuffle. Shuffling
        // the previous result again could even out a bias.
        v.store()->values[0] = 0, v.store()->values[1] = 1, v.store()->values[2] = 2;
        v.send("shuffle");
        ++seen[v.values()];
    }
    EXPECT_EQ(seen.size(), 6u);
    for (const auto &[order, count] : seen) {
        // The expected count is 6000 / 6 = 1000 with a standard deviation of about 29, so the
        // limits lie some five deviations away.
        EXPECT_GT(count, 850) << show(order);
        EXPECT_LT(count, 1150) << show(order);
    }
}
