// line_test.cpp: the line segment's walk against the plain loop of subtractions it stands
// for: the same values at every index, across binade edges, ties, both directions, walks that
// run past either end of the table and values near the ends of int32.
#include "view/line.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// The walk as written: store, then subtract, one index at a time.
void reference(std::vector<int32_t> &v, int64_t first, int64_t count, int dir, double cur,
               double step) {
    int64_t n = static_cast<int64_t>(v.size());
    for (int64_t k = 0; k < count; ++k) {
        int64_t idx = first + dir * k;
        if (idx >= 0 && idx < n) {
            double c = cur;
            v[idx] = c <= INT32_MIN ? INT32_MIN : c >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(c);
        }
        cur -= step;
    }
}

struct Walk {
    int64_t n, first, count;
    int dir;
    double start, step;
};

void check(const Walk &w) {
    std::vector<int32_t> want(w.n, 12345), got(w.n, 12345);
    reference(want, w.first, w.count, w.dir, w.start, w.step);
    grafel_walk(got.data(), w.n, w.first, w.count, w.dir, w.start, w.step);
    ASSERT_EQ(got, want) << "n " << w.n << " first " << w.first << " count " << w.count << " dir "
                         << w.dir << " start " << w.start << " step " << w.step;
}

}  // namespace

TEST(LineWalk, MatchesTheLoopOfSubtractions) {
    const Walk cases[] = {
        {4, 3, 4, -1, 8, 2},                       // 8 6 4 2 downward
        {4, 0, 3, 1, 8, 8.0 / 4},                  // stops before the anchor
        {200, 0, 200, 1, 127, 127.0 / 200},        // a ramp over many binades
        {200, 199, 200, -1, 127, 127.0 / 200},
        {1000, 0, 1000, 1, 10, 10.0 / 6},          // exact values that rounding may miss
        {100000, 0, 100000, 1, 1 << 30, (1 << 30) / 100001.0},
        {100000, 0, 100000, 1, 5, 0.5},            // steps that tie at a binade's unit
        {100000, 99999, 100000, -1, 3, 0.75},
        {50000, 0, 50000, 1, 100, 0.0},            // a flat line
        {50000, 0, 50000, 1, 64, 64.0 / 50001},    // starting on a power of two
        {50000, 0, 50000, 1, -3, 1.0 / 3},         // negative values moving away from 0
        {50000, 0, 50000, 1, 2, 3.0 / 50000},      // through 0 into the negatives
        {50000, 49999, 50000, -1, -3, 1.0 / 3000}, // shallow and negative, downward
        {50000, 0, 50000, 1, 900000, 7.25},        // steep
        {10, -5, 30, 1, 100, 3},                   // runs past both ends
        {10, 20, 30, -1, 100, 3},
        {10, 1000, 5000, -1, 100000, 1.0},         // mostly outside the table
        {30000, 0, 30000, 1, INT32_MAX, 4294967295.0 / 30001},  // across all of int32
        {30000, 0, 30000, 1, INT32_MIN + 10.0, 1e-3},           // below the bottom of int32
    };
    for (const Walk &w : cases) check(w);
}

TEST(LineWalk, RandomWalksMatchTheLoop) {
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int64_t> size(1, 5000);
    std::uniform_int_distribution<int32_t> value(-300, 300);
    for (int i = 0; i < 400; ++i) {
        int64_t n = size(rng);
        int64_t first = std::uniform_int_distribution<int64_t>(-50, n + 50)(rng);
        int64_t count = std::uniform_int_distribution<int64_t>(1, n + 100)(rng);
        int32_t a = value(rng), b = value(rng);
        double hi = std::max(a, b), diff = std::abs(double(a) - b);
        int dir = rng() & 1 ? 1 : -1;
        check({n, first, count, dir, hi, diff / double(count + (rng() % 2))});
    }
}
