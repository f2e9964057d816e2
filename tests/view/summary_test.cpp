// The block summaries answer every run of values as a plain loop does: over tables of 1, 2, a
// block, a block and one, and many blocks on every level, runs that start and end at the
// blocks' edges and beside them, after writes of every kind that the module makes (messages,
// the store's own methods, the pencil, operations, undo and redo, the editor's range edits, a
// new size) and after one through the values pointer that names no range. A write with a
// range keeps the summaries following the store, so the next paint refreshes only its blocks.
#include "tests/view/support.h"

#include "engine/summary.h"
#include "storage/summary.h"
#include "view/history.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using viewtest::View;

// Tables of every size summarised, for the length of a test.
struct SummariseAll {
    int64_t before = tabledata_summary_setsize(1);
    ~SummariseAll() { tabledata_summary_setsize(before); }
};

// Every run between the edges given (a sample of the pairs where they are many), against the
// plain loop.
void check_runs(tabledata *d, std::vector<int64_t> edges, std::mt19937_64 &rng, size_t pairs) {
    ASSERT_TRUE(tabledata_summary_ready(d));
    edges.push_back(0);
    edges.push_back(d->size);
    std::uniform_int_distribution<int64_t> any(0, d->size);
    for (int k = 0; k < 16; ++k) edges.push_back(any(rng));
    for (int64_t &e : edges) e = std::clamp<int64_t>(e, 0, d->size);
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::uniform_int_distribution<size_t> pick(0, edges.size() - 1);
    const bool all = edges.size() * edges.size() <= pairs;
    for (size_t k = 0; k < (all ? edges.size() * edges.size() : pairs); ++k) {
        int64_t b = all ? edges[k / edges.size()] : edges[pick(rng)];
        int64_t e = all ? edges[k % edges.size()] : edges[pick(rng)];
        if (b > e) std::swap(b, e);
        if (b == e) continue;
        const auto [lo, hi] = std::minmax_element(d->values + b, d->values + e);
        int32_t slo = 0, shi = 0;
        tabledata_minmax(d, b, e, &slo, &shi);
        if (slo != *lo || shi != *hi) {
            ADD_FAILURE() << "run " << b << " to " << e << " of " << d->size << ": " << slo << " " << shi
                          << " against " << *lo << " " << *hi;
            return;
        }
    }
}

// The edges of every block on every level, and one value either side of each; at most
// `limit` of them per level, spread over the table.
std::vector<int64_t> block_edges(int64_t n, size_t limit) {
    std::vector<int64_t> edges;
    for (int k = 0; k < TABLEDATA_SUMMARY_LEVELS; ++k) {
        const int64_t size = int64_t{1} << (TABLEDATA_SUMMARY_SHIFT0 + k * TABLEDATA_SUMMARY_FANOUT);
        const int64_t step = std::max<int64_t>(size, (n / size + 1) / int64_t(limit) * size);
        for (int64_t e = size; e <= n; e += step)
            for (int64_t d : {-1, 0, 1}) edges.push_back(e + d);
    }
    return edges;
}

void fill_random(tabledata *d, std::mt19937_64 &rng) {
    std::uniform_int_distribution<int32_t> v(INT32_MIN, INT32_MAX);
    for (int32_t i = 0; i < d->size; ++i) d->values[i] = v(rng);
    tabledata_notify(d);
}

TEST(Summary, RunsOfEverySize) {
    SummariseAll all;
    std::mt19937_64 rng(38);
    for (int32_t n : {1, 2, 255, 256, 257, 4097, 65536 + 256 + 3, 16 * 65536 + 7}) {
        SCOPED_TRACE("size " + std::to_string(n));
        View v("@size " + std::to_string(n));
        tabledata *d = v.store();
        if (n < 2) {
            // A store made with one value holds one until it is resized; the view asks for two.
            ASSERT_GE(d->size, 2);
        }
        fill_random(d, rng);
        check_runs(d, block_edges(d->size, 40), rng, n > 100000 ? 300 : 3000);
        // Runs of equal values, and both ends of int32 at a block's edge.
        std::fill(d->values, d->values + d->size, 7);
        d->values[d->size - 1] = INT32_MIN;
        d->values[std::min<int64_t>(256, d->size - 1)] = INT32_MAX;
        tabledata_notify(d);
        check_runs(d, block_edges(d->size, 40), rng, n > 100000 ? 300 : 3000);
    }
}

// The summaries take at most 1/32 of the table's memory, from the first size summarised up.
TEST(Summary, Memory) {
    for (int64_t n : {TABLEDATA_SUMMARY_SIZE, TABLEDATA_SUMMARY_SIZE + 1, int64_t{1} << 20, (int64_t{1} << 24) + 255}) {
        tabledata_summary *s = tabledata_summary_new(n);
        ASSERT_NE(s, nullptr);
        EXPECT_LE(sysmem_ptrsize(s) * 32, n * 4) << n << " values";
        sysmem_freeptr(s);
    }
}

// A store of a single value, as the store's creators allow.
TEST(Summary, OneValue) {
    SummariseAll all;
    bool created = false;
    tabledata *d = tabledata_new(empty_symbol(), 1, nullptr, &created);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->size, 1);
    d->values[0] = -5;
    ASSERT_TRUE(tabledata_summary_ready(d));
    int32_t lo = 0, hi = 0;
    tabledata_minmax(d, 0, 1, &lo, &hi);
    EXPECT_EQ(lo, -5);
    EXPECT_EQ(hi, -5);
    tabledata_release(d);
}

struct Write {
    const char *what;
    std::function<void(const View &, std::mt19937_64 &)> run;
    bool ranged;  // marks its own blocks only: the summaries still follow the store after it
};

TEST(Summary, WritesOfEveryKind) {
    SummariseAll all;
    std::mt19937_64 rng(380);
    auto index = [](const View &v, std::mt19937_64 &r) {
        // Near a block's edge more often than not.
        const int64_t n = v.store()->size;
        int64_t i = std::uniform_int_distribution<int64_t>(0, n - 1)(r);
        if (r() % 3) i = std::clamp<int64_t>(i / 256 * 256 + int64_t(r() % 3) - 1, 0, n - 1);
        return std::to_string(i);
    };
    auto value = [](std::mt19937_64 &r) { return std::to_string(int32_t(r())); };
    auto select = [](const View &v, std::mt19937_64 &r) {
        const int32_t n = v.store()->size;
        int32_t a = int32_t(r() % uint32_t(n)), b = int32_t(r() % uint32_t(n));
        v.x()->selstart = std::min(a, b);
        v.x()->selend = std::max(a, b) + 1;
    };
    // A file of values to import, as many as a block and a half.
    char dir[] = "/tmp/summary_import_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/values.txt";
    {
        std::ofstream out(file);
        for (int k = 0; k < 384; ++k) out << int32_t(rng()) << "\n";
    }
    const Write kWrites[] = {
        {"int at the right inlet, then the index",
         [&](const View &v, std::mt19937_64 &r) {
             v.send(value(r), 1);
             v.send(index(v, r));
         },
         true},
        {"list of index and value pairs",
         [&](const View &v, std::mt19937_64 &r) { v.send(index(v, r) + " " + value(r) + " " + index(v, r) + " " + value(r)); },
         true},
        {"set from an index",
         [&](const View &v, std::mt19937_64 &r) { v.send("set " + index(v, r) + " " + value(r) + " " + value(r) + " " + value(r)); },
         true},
        {"the store's set method",
         [&](const View &v, std::mt19937_64 &r) {
             tabledata *d = v.store();
             auto set = reinterpret_cast<tabledata_set_fn>(object_getmethod(&d->t_ob, gensym("set")));
             set(&d->t_ob, std::stol(index(v, r)), long(int32_t(r())), 1);
         },
         true},
        {"pencil stroke",
         [&](const View &v, std::mt19937_64 &r) {
             v.x()->tool = GRAFEL_TOOL_PENCIL;
             const double w = 160;
             v.mouse("mousedown", double(r() % 160), double(r() % 128));
             v.mouse("mousedrag", double(r() % 160), double(r() % 128));
             v.mouse("mousedrag", w * double(r() % 100) / 100, double(r() % 128));
             v.mouse("mouseup", 10, 10);
         },
         true},
        {"reverse of a selection",
         [&](const View &v, std::mt19937_64 &r) {
             select(v, r);
             v.send("reverse");
         },
         true},
        {"smooth of a selection",
         [&](const View &v, std::mt19937_64 &r) {
             select(v, r);
             v.send("smooth 3");
         },
         true},
        {"undo", [](const View &v, std::mt19937_64 &) { v.send("undo"); }, true},
        {"redo", [](const View &v, std::mt19937_64 &) { v.send("redo"); }, true},
        {"the editor's paste over a selection",
         [&](const View &v, std::mt19937_64 &r) {
             select(v, r);
             const int32_t pasted[3] = {int32_t(r()), int32_t(r()), int32_t(r())};
             grafel_history_replace(v.x(), v.x()->selstart, v.x()->selend, 3, pasted);
         },
         false},
        {"the editor's cut",
         [&](const View &v, std::mt19937_64 &r) {
             select(v, r);
             grafel_history_remove(v.x(), v.x()->selstart, std::min(v.x()->selend, v.x()->selstart + 300));
         },
         false},
        {"import",
         [&](const View &v, std::mt19937_64 &) {
             v.send("import " + file);
             vorn::run_deferred();
             EXPECT_EQ(v.store()->size, 384);
         },
         false},
        {"a new size", [&](const View &v, std::mt19937_64 &r) { v.setattr("size", std::to_string(v.store()->size + int32_t(r() % 600))); }, false},
        {"through the values pointer, then a notice with no range",
         [&](const View &v, std::mt19937_64 &r) {
             tabledata *d = v.store();
             for (int k = 0; k < 5; ++k) d->values[r() % uint32_t(d->size)] = int32_t(r());
             object_notify(&d->t_ob, module_symbols()->s_modified, nullptr);
         },
         false},
    };
    for (int32_t n : {2, 256, 257, 70000}) {
        View v("@patching_rect 0 0 160 128 @size " + std::to_string(n));
        tabledata *d = v.store();
        fill_random(d, rng);
        for (int round = 0; round < 3; ++round)
            for (const Write &w : kWrites) {
                SCOPED_TRACE(std::string(w.what) + ", size " + std::to_string(d->size));
                ASSERT_TRUE(tabledata_summary_ready(d));
                // Every block refreshed, so that what the write leaves stale is its own.
                int32_t lo = 0, hi = 0;
                tabledata_minmax(d, 0, d->size, &lo, &hi);
                w.run(v, rng);
                if (w.ranged) {
                    EXPECT_TRUE(tabledata_summary_current(d));
                }
                check_runs(d, block_edges(d->size, 30), rng, 800);
            }
    }
    std::remove(file.c_str());
    rmdir(dir);
}

}  // namespace
