// The scan variants: each one the build made and this CPU runs, against plain loops over
// random tables from empty to a million values, the ends of the 32-bit integers included.
#include "engine/scan.h"
#include "tests/engine/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// [SECTION] the plain loops

uint32_t plain_sum(const std::vector<int32_t> &v) {
    // Adds as unsigned so that overflow wraps modulo 2^32; a signed overflow would be undefined.
    // The largest integer plus 1 gives 0x80000000.
    uint32_t s = 0;
    for (int32_t a : v) s += static_cast<uint32_t>(a);
    return s;
}

// Walk from index 0 while values are not above t, keeping the first index of the largest
// walked value, starting from one above the smallest integer at index 0.
int32_t plain_inv(const std::vector<int32_t> &v, int32_t t) {
    // The starting best is a value that may not be in the table. With {kMin, kMin, 0} and t =
    // kMin, best stays at kMin + 1, so the last walked index, 1, is returned; with t = kMin + 1,
    // best equals t though no value does, and the answer is 0.
    int32_t best = kMin + 1, bestat = 0, last = 0;
    for (size_t i = 0; i < v.size() && v[i] <= t; ++i) {
        // The strict comparison keeps the first of equal values: {3, 4, 2, 4, 9} with t = 4 gives
        // 1, not 3.
        if (v[i] > best) best = v[i], bestat = static_cast<int32_t>(i);
        last = static_cast<int32_t>(i);
    }
    // Without an exact match the answer is where the walk stopped, not where the largest value
    // lies: {3, 5, 4, 9, 1} with t = 8 walks three values and gives 2. An empty table, or a first
    // value above t, gives 0.
    return best == t ? bestat : last;
}

// [SECTION] tables

enum Mode { kSmall, kFull, kEnds, kWeights, kHugeWeights, kSortedSmall, kSortedFull, kModes };

std::vector<int32_t> make_table(std::mt19937_64 &g, size_t n, int mode) {
    const int32_t ends[] = {kMin, kMin + 1, kMax, kMax - 1, 0, -1, 1};
    std::vector<int32_t> v(n);
    for (int32_t &a : v) {
        switch (mode) {
        case kSmall:
        // Only nine values, -4 to 4, so ties and exact matches are common.
        case kSortedSmall: a = static_cast<int32_t>(g() % 9) - 4; break;
        case kEnds: a = ends[g() % 7]; break;
        case kWeights: a = static_cast<int32_t>(g() % 100000); break;
        case kHugeWeights: a = g() % 2 ? kMax - static_cast<int32_t>(g() % 3) : 0; break;
        // The full modes keep the low 32 bits of the draw, which reaches the whole integer range,
        // negatives included.
        default: a = static_cast<int32_t>(static_cast<uint32_t>(g())); break;
        }
    }
    // The inverse walk ends at the first value above its target, so random tables often stop it
    // early. Sorted ones let it run deep into the table.
    if (mode == kSortedSmall || mode == kSortedFull) std::sort(v.begin(), v.end());
    return v;
}

// Random targets would rarely equal a value in a wide-ranging table, so values are picked from the
// table along with their neighbours on either side. The guards keep a - 1 and a + 1 from
// overflowing, and an empty table gets the fixed targets alone.
std::vector<int32_t> inv_targets(std::mt19937_64 &g, const std::vector<int32_t> &v) {
    std::vector<int32_t> t = {kMin, kMin + 1, kMax, 0, -1};
    for (int i = 0; i < 4 && !v.empty(); ++i) {
        const int32_t a = v[g() % v.size()];
        t.push_back(a);
        if (a > kMin) t.push_back(a - 1);
        if (a < kMax) t.push_back(a + 1);
    }
    return t;
}

std::vector<std::pair<double, bool>> fractions(std::mt19937_64 &g) {
    std::uniform_real_distribution<double> u(-0.2, 1.3);
    // The flag says whether the fraction counts in steps of 1/32768. The random draws also fall
    // below 0 and above the full range. Elements of a braced list are evaluated left to right, so
    // the draws keep a fixed order.
    return {{u(g), false}, {u(g), false}, {std::floor(u(g) * 32768), true},
            {static_cast<double>(g() % 32768), true}, {1.0, false}, {0.0, true},
            {std::numeric_limits<double>::quiet_NaN(), false}, {std::nextafter(1.0, 0.0), false}};
}

// [SECTION] every variant against the plain loops

TEST(ScanVariants, AgreeWithThePlainLoops) {
    // Lengths on and beside powers of two exercise full vector steps and the leftover values after
    // them; the longer ones cross the block edges of the weighted scan.
    const size_t kSizes[] = {0,   1,   2,   3,    7,    8,    9,     31,    32,     33,
                             127, 128, 129, 255,  256,  257,  1000,  4099,  65537,  262145,
                             262144 * 3 + 77, 1000000};
    int ran = 0;
    for (const scan_kernels &k : scan_variants()) {
        // Calling a variant with instructions this CPU lacks could end the whole test run, so it
        // is skipped with a printed note.
        if (!k.supported()) {
            std::printf("scan variant %s: not run, this CPU lacks it\n", k.name);
            continue;
        }
        ++ran;
        // Seeded anew for each variant, so all that run see the same tables and targets.
        std::mt19937_64 g(1234);
        for (size_t n : kSizes) {
            for (int mode = 0; mode < kModes; ++mode) {
                SCOPED_TRACE(std::string(k.name) + ", " + std::to_string(n) + " values, mode " +
                             std::to_string(mode));
                const std::vector<int32_t> v = make_table(g, n, mode);
                const int64_t len = static_cast<int64_t>(n);
                ASSERT_EQ(k.sum(v.data(), len), plain_sum(v));
                // An empty table has no smallest or largest value, and min_element would return an
                // end iterator that must not be read. The sum and the weighted scan are still
                // checked at length 0.
                if (n > 0) {
                    const int32_t lo = *std::min_element(v.begin(), v.end());
                    const int32_t hi = *std::max_element(v.begin(), v.end());
                    ASSERT_EQ(k.min(v.data(), len), lo);
                    ASSERT_EQ(k.max(v.data(), len), hi);
                    int32_t l = 0, h = 0;
                    k.minmax(v.data(), len, &l, &h);
                    ASSERT_EQ(l, lo);
                    ASSERT_EQ(h, hi);
                    for (int32_t t : inv_targets(g, v))
                        ASSERT_EQ(k.inv(v.data(), static_cast<int32_t>(n), t), plain_inv(v, t))
                            << "inv " << t;
                }
                // Runs for the modes with negative values too, so a variant must match the
                // reference there as well as on plain weights.
                for (auto [f, scaled] : fractions(g))
                    ASSERT_EQ(k.weighted(v.data(), static_cast<int32_t>(n), f, scaled),
                              enginetest::weighted_reference(v, f, scaled))
                        << "fraction " << f << (scaled ? " scaled" : "");
            }
        }
    }
    // If no variant ran, the loop would pass without checking anything.
    EXPECT_GE(ran, 1);
}

TEST(ScanVariants, OldestFirstAndTheChosenOneRunsHere) {
    auto all = scan_variants();
    ASSERT_FALSE(all.empty());
    EXPECT_STREQ(all.front().name, "baseline");
    EXPECT_TRUE(all.front().supported());
    EXPECT_TRUE(scans().supported());
    // The widest variant this CPU runs, unless GRAFEL_SCANS named another (as the second
    // run of this test does).
    const char *want = std::getenv("GRAFEL_SCANS");
    // An empty setting counts as unset.
    if (want && *want) {
        EXPECT_STREQ(scans().name, want);
    } else {
        // The last supported entry wins, so this relies on the list running from oldest to widest.
        // Addresses are compared, so scans() must refer to an element of the list itself, not to a
        // copy.
        const scan_kernels *best = nullptr;
        for (const scan_kernels &k : all)
            if (k.supported()) best = &k;
        EXPECT_EQ(&scans(), best);
    }
}

}  // namespace
