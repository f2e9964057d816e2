// history_test.cpp: undo and redo of the view's own edits: strokes and range edits taken back
// and forward exactly (values, size, selection, one bang each), a history that any other
// change of the table drops, the limits on steps, what a stroke on a huge table costs, memory
// running out while a step is recorded, and read-only views.
#include "tests/view/support.h"

#include "view/history.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <numeric>
#include <unistd.h>

using namespace viewtest;

namespace {

constexpr double W = 160, H = 145;

struct Point {
    int32_t index, value;
};

// The pixel in the middle of an index and a value, for a view of the default size.
vn_point at(const View &v, Point p) {
    const tabledata *d = v.store();
    return {(p.index + 0.5) * W / d->size, H * (1 - (p.value + 0.5) / d->range)};
}

// One stroke of the current tool through the points: down at the first, a drag to each
// other, up at the last.
void stroke(const View &v, std::initializer_list<Point> points, long mods = 0) {
    const Point *p = points.begin();
    vn_point first = at(v, *p);
    v.mouse("mousedown", first.x, first.y, mods);
    vn_point last = first;
    for (++p; p != points.end(); ++p) {
        last = at(v, *p);
        v.mouse("mousedrag", last.x, last.y, mods);
    }
    v.mouse("mouseup", last.x, last.y, mods);
}

std::vector<int32_t> iota(int n, int from = 0) {
    std::vector<int32_t> v(n);
    std::iota(v.begin(), v.end(), from);
    return v;
}

void fill(const View &v, const std::vector<int32_t> &values) {
    v.setattr("size", std::to_string(values.size()));
    std::string msg = "set 0";
    for (int32_t k : values) msg += " " + std::to_string(k);
    v.send(msg);
}

}  // namespace

TEST(ViewHistory, StrokesGoBackAndForthExactly) {
    View v("@name hs_strokes @size 20 @range 100");
    Box t("table hs_strokes", "t");
    Watch bangs(t.obj(), 1);
    fill(v, iota(20, 10));
    const std::vector<int32_t> before = v.values();
    stroke(v, {{3, 50}, {4, 60}, {5, 70}, {9, 20}, {8, 5}});
    const std::vector<int32_t> after = v.values();
    ASSERT_NE(after, before);
    EXPECT_EQ(bangs.take().size(), 1u);
    // Nothing outside what the stroke touched moves either way.
    for (int round = 0; round < 2; ++round) {
        v.send("undo");
        EXPECT_EQ(v.values(), before) << round;
        EXPECT_EQ(bangs.take().size(), 1u) << "one bang per step taken back";
        v.send("redo");
        EXPECT_EQ(v.values(), after) << round;
        EXPECT_EQ(bangs.take().size(), 1u);
    }
    // Nothing more to redo: the message says nothing and does nothing.
    Console c;
    v.send("redo");
    EXPECT_EQ(v.values(), after);
    EXPECT_TRUE(bangs.take().empty());
    EXPECT_TRUE(c.lines.empty());
}

TEST(ViewHistory, OneStepPerStrokeInOrder) {
    const struct {
        const char *tool;
        long mods;
    } tools[] = {{"penciltool", 0}, {"linetool", 0}, {"penciltool", VN_MOD_SHIFT}};
    // Each first stroke draws a segment across the whole table.
    for (const auto &k : tools) {
        View v("@size 1000 @range 1000");
        v.send(k.tool);
        std::vector<std::vector<int32_t>> seen{v.values()};
        // A line across the whole table, then two short strokes.
        stroke(v, {{0, 0}, {999, 900}}, k.mods);
        seen.push_back(v.values());
        ASSERT_NE(seen[1], seen[0]) << k.tool;
        EXPECT_NE(seen[1][500], 0) << k.tool;
        stroke(v, {{10, 100}, {12, 300}}, k.mods);
        seen.push_back(v.values());
        stroke(v, {{700, 10}}, k.mods);
        seen.push_back(v.values());
        for (int i = 3; i > 0; --i) {
            EXPECT_TRUE(grafel_canundo(v.x()));
            v.send("undo");
            EXPECT_EQ(v.values(), seen[i - 1]) << k.tool << " undo to " << i - 1;
        }
        EXPECT_FALSE(grafel_canundo(v.x()));
        for (int i = 1; i <= 3; ++i) {
            v.send("redo");
            EXPECT_EQ(v.values(), seen[i]) << k.tool << " redo to " << i;
        }
        EXPECT_FALSE(grafel_canredo(v.x()));
    }
}

TEST(ViewHistory, RangeEditsGoBackAndForthWithTheirSizes) {
    const struct {
        const char *what;
        int size;
        int64_t start, end;  // the range; remove when `with` is absent
        bool replace;
        std::vector<int32_t> with;
        std::vector<int32_t> want;  // the table after the edit, from 0 1 2 ...
    } cases[] = {
        {"clear the middle", 8, 2, 5, false, {}, {0, 1, 5, 6, 7}},
        {"clear everything keeps two", 10, 0, 10, false, {}, {0, 1}},
        {"clear the tail", 6, 3, 6, false, {}, {0, 1, 2}},
        {"clear past the end", 6, 4, 20, false, {}, {0, 1, 2, 3}},
        {"paste grows", 10, 2, 4, true, {7, 8, 9}, {0, 1, 7, 8, 9, 4, 5, 6, 7, 8, 9}},
        {"paste shrinks", 6, 1, 5, true, {-3}, {0, -3, 5}},
        {"paste the same size", 5, 1, 3, true, {9, 9}, {0, 9, 9, 3, 4}},
        {"paste nothing deletes", 5, 1, 3, true, {}, {0, 3, 4}},
        {"paste nothing over all pads", 2, 0, 2, true, {}, {0, 0}},
        {"paste at the end replaces the last", 4, 4, 6, true, {5, 5}, {0, 1, 2, 5, 5}},
        {"paste over the tail", 4, 2, 4, true, {}, {0, 1}},
    };
    for (const auto &k : cases) {
        View v("@range 100");
        fill(v, iota(k.size));
        v.x()->selstart = 1;
        v.x()->selend = 3;
        vn_err e = k.replace ? grafel_history_replace(v.x(), k.start, k.end,
                                                      static_cast<long>(k.with.size()), k.with.data())
                             : grafel_history_remove(v.x(), k.start, k.end);
        ASSERT_EQ(e, VN_ERR_NONE) << k.what;
        ASSERT_EQ(v.values(), k.want) << k.what;
        v.x()->selstart = -1;
        v.x()->selend = 0;
        for (int round = 0; round < 2; ++round) {
            v.send("undo");
            EXPECT_EQ(v.values(), iota(k.size)) << k.what;
            // The selection comes back with the values it was made on.
            EXPECT_EQ(v.x()->selstart, 1) << k.what;
            EXPECT_EQ(v.x()->selend, 3) << k.what;
            v.send("redo");
            EXPECT_EQ(v.values(), k.want) << k.what;
            EXPECT_EQ(v.x()->selstart, -1) << k.what;
        }
    }
}

TEST(ViewHistory, AnyOtherChangeDropsTheHistoryQuietly) {
    std::string file = testing::TempDir() + "hs_file.txt";
    std::ofstream(file) << "table 4 4 4 4 ;\n";
    const struct {
        const char *what;
        std::function<void(View &, View &, Box &)> change;
    } cases[] = {
        {"a message to the view", [](View &v, View &, Box &) { v.send("list 3 5"); }},
        {"a message to a box", [](View &, View &, Box &t) { t.send("clear"); }},
        {"a stroke in another view", [](View &, View &w, Box &) { stroke(w, {{1, 90}}); }},
        {"a size", [](View &v, View &, Box &) { v.setattr("size", "40"); }},
        {"a file read", [&](View &v, View &, Box &) {
             v.send("read " + file);
             vorn::run_deferred();
         }},
        {"a store write without a notification", [](View &v, View &, Box &) {
             vn_method set = object_getmethod(&v.store()->t_ob, gensym("set"));
             reinterpret_cast<void (*)(vn_object *, long, long, long)>(set)(&v.store()->t_ob, 2, 77, 0);
         }},
        {"the view on another table", [](View &v, View &, Box &) { v.send("refer hs_other"); }},
    };
    Box other("table hs_other @size 20", "o");
    for (const auto &k : cases) {
        View v("@name hs_change @size 20 @range 100");
        View w("@name hs_change", "w");
        Box t("table hs_change", "t");
        stroke(v, {{2, 50}, {3, 60}});
        v.send("undo");
        v.send("redo");
        k.change(v, w, t);
        const std::vector<int32_t> now = v.values();
        Console c;
        EXPECT_FALSE(grafel_canundo(v.x())) << k.what;
        v.send("undo");
        EXPECT_EQ(v.values(), now) << k.what;
        EXPECT_TRUE(c.lines.empty()) << k.what;
    }
    std::remove(file.c_str());
}

TEST(ViewHistory, WhatOnlyShowsChangesNothing) {
    // Selecting and scrolling in another view, or in this one, leaves the history.
    View v("@name hs_shows @size 20 @range 100");
    View w("@name hs_shows", "w");
    stroke(v, {{2, 50}, {3, 60}});
    for (const char *tool : {"selecttool", "handtool"}) {
        w.send(tool);
        stroke(w, {{1, 10}, {6, 10}});
        v.send(tool);
        stroke(v, {{1, 10}, {6, 10}});
    }
    v.send("zoom_in");
    v.setattr("range", "50");
    v.setattr("signed", "1");
    v.setattr("notename", "1");
    EXPECT_TRUE(grafel_canundo(v.x()));
    v.send("undo");
    EXPECT_EQ(v.values()[2], 0);
}

TEST(ViewHistory, ANewEditAfterUndoDropsTheRedoSteps) {
    View v("@size 10 @range 100");
    stroke(v, {{1, 10}});
    stroke(v, {{2, 20}});
    v.send("undo");
    ASSERT_TRUE(grafel_canredo(v.x()));
    stroke(v, {{5, 50}});
    EXPECT_FALSE(grafel_canredo(v.x()));
    v.send("redo");
    EXPECT_EQ(v.values()[2], 0);
    v.send("undo");
    v.send("undo");
    EXPECT_EQ(v.values(), std::vector<int32_t>(10, 0));
}

TEST(ViewHistory, AHundredStepsAtMost) {
    View v("@size 200 @range 1000");
    for (int i = 0; i < GRAFEL_HISTORY_STEPS + 1; ++i) stroke(v, {{i, i + 1}});
    int undone = 0;
    while (grafel_canundo(v.x())) {
        v.send("undo");
        ++undone;
    }
    EXPECT_EQ(undone, GRAFEL_HISTORY_STEPS);
    // The oldest stroke went first: its value stays.
    std::vector<int32_t> want(200, 0);
    want[0] = 1;
    EXPECT_EQ(v.values(), want);
}

TEST(ViewHistory, AStrokeOnAHugeTableKeepsWhatItTouched) {
    View v("@size 10000000 @range 100");
    stroke(v, {{0, 10}});
    long bytes = vorn::mem_live_bytes();
    long allocations = vorn::mem_allocation_count();
    stroke(v, {{5000000, 10}, {5000001, 20}, {5000002, 30}, {5000003, 40}, {5000004, 50}});
    EXPECT_LT(vorn::mem_live_bytes() - bytes, 1024);
    EXPECT_LT(vorn::mem_allocation_count() - allocations, 10);
    v.send("undo");
    EXPECT_EQ(v.store()->values[5000002], 0);
    EXPECT_EQ(v.store()->values[0], 10);
}

TEST(ViewHistory, LongRunsGoBackAndForthExactly) {
    // Runs long enough to be kept past the caches, kept at every alignment: one segment, a
    // stroke that grows both ways, and a paste. Each step keeps its run and a few values more.
    constexpr int n = 100003;
    std::vector<int32_t> pasted(70000);
    std::iota(pasted.begin(), pasted.end(), -5);
    const struct {
        const char *what;
        int32_t anchor;
        std::vector<Point> points;  // the line tool's stroke; none for the paste
        int64_t kept;               // values the step keeps
    } cases[] = {
        {"one segment", 5, {{n - 2, 900}}, n - 6},
        {"one segment downward", n - 1, {{3, 20}}, n - 3},
        {"a stroke growing both ways", 50001, {{50003, 500}, {n - 3, 900}, {1, 10}}, n - 3},
        {"a paste", 0, {}, 70000},
    };
    for (const auto &k : cases) {
        View v("@size 100003 @range 1000");
        v.send("linetool");
        // Before any edit, so the history has nothing to drop.
        for (int i = 0; i < n; ++i) v.store()->values[i] = (i * 7919) % 1000;
        const std::vector<int32_t> before = v.values();
        long bytes = vorn::mem_live_bytes();
        if (k.points.empty()) {
            ASSERT_EQ(grafel_history_replace(v.x(), 7, 70007, static_cast<long>(pasted.size()), pasted.data()),
                      VN_ERR_NONE);
        } else {
            v.x()->lastindex = k.anchor;
            vn_point p = at(v, k.points[0]);
            v.mouse("mousedown", p.x, p.y);
            for (size_t i = 1; i < k.points.size(); ++i) {
                p = at(v, k.points[i]);
                v.mouse("mousedrag", p.x, p.y);
            }
            v.mouse("mouseup", p.x, p.y);
        }
        const std::vector<int32_t> after = v.values();
        ASSERT_NE(after, before) << k.what;
        EXPECT_GE(vorn::mem_live_bytes() - bytes, 4 * k.kept) << k.what;
        EXPECT_LE(vorn::mem_live_bytes() - bytes, 4 * k.kept + 1024) << k.what;
        for (int round = 0; round < 2; ++round) {
            v.send("undo");
            ASSERT_EQ(v.values(), before) << k.what << " " << round;
            v.send("redo");
            ASSERT_EQ(v.values(), after) << k.what << " " << round;
        }
    }
}

TEST(ViewHistory, MemoryRunningOutWhileRecording) {
    // Each allocation of the second stroke and its range edit fails in turn, until a run makes
    // fewer allocations than the one that fails. The edit is always made; the history either
    // holds every step or is empty with a warning.
    std::vector<int32_t> want;
    {
        View v("@size 50 @range 100");
        stroke(v, {{10, 30}, {11, 40}, {30, 20}, {2, 70}});
        want = v.values();
    }
    int warned = 0, storefailed = 0;
    for (long nth = 1;; ++nth) {
        View v("@size 50 @range 100");
        stroke(v, {{1, 11}});
        const std::vector<int32_t> first = v.values();
        Console c;
        long before = vorn::mem_allocation_count();
        vorn::mem_fail_nth(nth);
        stroke(v, {{10, 30}, {11, 40}, {30, 20}, {2, 70}});
        const std::vector<int32_t> drawn = v.values();
        const int32_t pasted[] = {1, 2, 3};
        vn_err e = grafel_history_replace(v.x(), 20, 25, 3, pasted);
        bool failed = vorn::mem_allocation_count() - before >= nth;
        vorn::mem_fail_nth(0);
        const std::vector<int32_t> edited = v.values();
        std::vector<int32_t> both = want;
        both[1] = 11;
        EXPECT_EQ(drawn, both) << nth;
        if (e != VN_ERR_NONE) {
            // The store itself had no memory: no edit, and the history as it was.
            EXPECT_EQ(e, VN_ERR_OUT_OF_MEM);
            EXPECT_EQ(edited, drawn) << nth;
            EXPECT_TRUE(c.lines.empty()) << nth;
            v.send("undo");
            EXPECT_EQ(v.values(), first) << nth;
            ++storefailed;
            continue;
        }
        EXPECT_EQ(edited.size(), 48u) << nth;
        if (c.lines.empty()) {
            // Nothing failed that the history needed: all three steps are there.
            v.send("undo");
            EXPECT_EQ(v.values(), drawn) << nth;
            v.send("undo");
            EXPECT_EQ(v.values(), first) << nth;
            v.send("undo");
            EXPECT_EQ(v.values(), std::vector<int32_t>(50, 0)) << nth;
        } else {
            ++warned;
            ASSERT_EQ(c.lines.size(), 1u) << nth;
            EXPECT_NE(c.lines[0].find("warn v:"), std::string::npos) << c.lines[0];
            EXPECT_NE(c.lines[0].find("undo"), std::string::npos) << c.lines[0];
            // What was recorded after the failure is whole; nothing before it is left.
            while (grafel_canundo(v.x())) v.send("undo");
            std::vector<int32_t> now = v.values();
            EXPECT_TRUE(now == edited || now == drawn) << nth;
        }
        if (!failed) break;
    }
    EXPECT_GE(warned, 2) << "the stroke's and the range edit's allocations";
    EXPECT_GE(storefailed, 1);
}

TEST(ViewHistory, ReadOnlyViewsDrawNothing) {
    View v("@name hs_ro @size 10 @range 100 @readonly 1");
    Box t("table hs_ro", "t");
    Watch bangs(t.obj(), 1);
    EXPECT_EQ(v.attr("readonly"), "1");
    for (const char *tool : {"penciltool", "linetool"}) {
        v.send(tool);
        stroke(v, {{2, 50}, {6, 80}});
        stroke(v, {{4, 50}}, VN_MOD_SHIFT);
    }
    EXPECT_EQ(v.values(), std::vector<int32_t>(10, 0));
    EXPECT_TRUE(bangs.take().empty());
    // The pencil still shows where it is.
    v.send("penciltool");
    vn_point p = at(v, {3, 40});
    v.mouse("mousemove", p.x, p.y);
    EXPECT_STREQ(v.x()->hinttext, "X:3 Y:40");
    // Select, hand, zoom and messages work.
    v.send("selecttool");
    stroke(v, {{2, 0}, {5, 0}});
    EXPECT_EQ(v.x()->selstart, 2);
    EXPECT_EQ(v.x()->selend, 5);
    v.send("zoom_in");
    v.send("handtool");
    v.mouse("mousedown", 80, 70);
    v.mouse("mousedrag", 60, 70);
    v.mouse("mouseup", 60, 70);
    EXPECT_NE(v.x()->offsetx, 0.0);
    v.send("list 7 33");
    EXPECT_EQ(v.values()[7], 33);
}

TEST(ViewHistory, ReadOnlyLeavesTheHistoryUntouched) {
    View v("@size 10 @range 100");
    stroke(v, {{2, 50}});
    stroke(v, {{3, 60}});
    v.send("undo");
    v.setattr("readonly", "1");
    EXPECT_FALSE(grafel_canundo(v.x()));
    EXPECT_FALSE(grafel_canredo(v.x()));
    v.send("undo");
    v.send("redo");
    EXPECT_EQ(v.values()[2], 50);
    EXPECT_EQ(v.values()[3], 0);
    v.setattr("readonly", "0");
    v.send("redo");
    EXPECT_EQ(v.values()[3], 60);
}

TEST(ViewHistory, MemoryRunningOutWhileImporting) {
    // Each allocation of an import into a view with one step in its history fails in turn,
    // until a run makes fewer allocations than the one that fails. The import is made whole or
    // not at all; undo then takes back exactly what is there, and nothing leaks.
    char dir[] = "/tmp/history_import_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/six.txt";
    std::ofstream(file) << "9 8 7 6 5 4\n";
    const std::vector<int32_t> start = {0, 1, 2, 3}, imported = {9, 8, 7, 6, 5, 4};
    int made = 0, refused = 0, lost = 0;
    for (long nth = 1;; ++nth) {
        long blocks = vorn::mem_live_blocks();
        bool failed = false;
        {
            View v("@size 4 @range 100");
            fill(v, start);
            stroke(v, {{1, 50}});
            const std::vector<int32_t> drawn = v.values();
            Console c;
            long before = vorn::mem_allocation_count();
            vorn::mem_fail_nth(nth);
            v.send("import " + file);
            vorn::run_deferred();
            failed = vorn::mem_allocation_count() - before >= nth;
            vorn::mem_fail_nth(0);
            if (v.values() == drawn) {
                // The store had no memory for the file: no step, the stroke still the last.
                ++refused;
                EXPECT_FALSE(c.lines.empty()) << nth;
                v.send("undo");
                EXPECT_EQ(v.values(), start) << nth;
            } else if (grafel_canundo(v.x())) {
                EXPECT_EQ(v.values(), imported) << nth;
                ++made;
                v.send("undo");
                EXPECT_EQ(v.values(), drawn) << nth;
                v.send("redo");
                EXPECT_EQ(v.values(), imported) << nth;
            } else {
                // The history could not keep the table: it went, and said so.
                EXPECT_EQ(v.values(), imported) << nth;
                ++lost;
                ASSERT_EQ(c.lines.size(), 1u) << nth;
                EXPECT_NE(c.lines[0].find("undo history is cleared"), std::string::npos) << c.lines[0];
            }
        }
        vorn::run_deferred();
        EXPECT_EQ(vorn::mem_live_blocks(), blocks) << "leaked at " << nth;
        if (!failed) break;
    }
    std::remove(file.c_str());
    rmdir(dir);
    EXPECT_GE(made, 1);
    EXPECT_GE(lost, 1);
    EXPECT_GE(refused, 1);
}
