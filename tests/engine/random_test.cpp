// Weighted random choice and quantiles: the worked cases through the host, the seeded
// generator, extreme floats, and the prefix-sum scan against the walk.
#include "tests/engine/fixture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

using namespace enginetest;

namespace {

int32_t reference(const std::vector<int32_t> &v, double x, bool scaled) {
    return weighted_reference(v, x, scaled);
}

struct QCase {
    std::vector<int32_t> table;
    const char *msg;
    vn_int out;
};

TEST(Quantile, CasesThroughTheHost) {
    const QCase kCases[] = {
        {{1, 1, 1, 1}, "quantile 16384", 1},
        {{1, 1, 1, 1}, "quantile 16385", 2},
        {{1, 1, 1, 1}, "fquantile 0.5", 1},
        {{1, 1, 1, 1}, "fquantile 1.0", 3},
        {{1, 1, 1, 1}, "fquantile 2.0", 3},
        {{1, 1, 1, 1}, "fquantile 1", 3},  // an integer widened for the float method
        {{1, 1, 0, 0}, "fquantile 1.0", 1},
        {{1, 1, 0, 0}, "fquantile 1.5", 3},
        {{3, 0, 0}, "quantile 32767", 0},
        {{0, 0, 5, 0}, "quantile 0", 0},
        {{0, 0, 5, 0}, "quantile 1", 2},
        {{0, 0, 5, 0}, "quantile 40000", 3},
        {{0, 0, 0, 0}, "quantile 100", 0},
        {{0, 0, 0, 0}, "fquantile 0.7", 0},
        {{2, 7, 1}, "quantile -1", 0},
        {{1, 1, 1, 1}, "quantile 4294983680", 1},  // 2^32 + 16384: the low 32 bits
        {{5, -3, 4}, "fquantile 0.5", 0},          // negative values taken literally
        {{5, -3, 4}, "fquantile 0.9", 2},
        {{-5, 10}, "fquantile 0.5", 1},
        {{-5, 5}, "fquantile 0.5", 0},             // a sum of 0
        {{-5, 2}, "fquantile 0.5", 1},             // a negative value raises the target
        {{-5, 2}, "fquantile -2.0", 1},
    };
    for (const QCase &c : kCases) {
        SCOPED_TRACE(::testing::PrintToString(c.table) + " " + c.msg);
        Obj o = table("", "t");
        fill(o, c.table);
        Watch w = watch(o);
        send(o, c.msg);
        EXPECT_EQ(w.ints(), std::vector<vn_int>{c.out});
    }
}

TEST(Quantile, ExtremeFloatsGiveTheLiteralAnswers) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct FCase {
        std::vector<int32_t> table;
        double f;
        vn_int out;
    };
    const FCase kCases[] = {
        {{0, 0, 5, 0}, nan, 3},  // t never reaches 0: the last index
        {{0, 0, 5, 0}, inf, 3},
        {{0, 0, 5, 0}, -inf, 0},
        {{0, 0, 5, 0}, 1e308, 3},   // t overflows to infinity
        {{0, 0, 5, 0}, -1e308, 0},
        {{0, 0, 5, 0}, 1e-320, 2},  // a subnormal target still passes the zeros
        {{-5, 2}, nan, 1},
        {{-5, 2}, inf, 0},          // the sum is negative
        {{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}, 0.5, 0},
    };
    for (const FCase &c : kCases) {
        SCOPED_TRACE(::testing::PrintToString(c.table) + " " + std::to_string(c.f));
        Obj o = table("", "t");
        fill(o, c.table);
        Watch w = watch(o);
        object_method_float(o.p, gensym("fquantile"), c.f, nullptr);
        EXPECT_EQ(w.ints(), std::vector<vn_int>{c.out});
    }
}

TEST(Float, ExtremeFloatsReachTheTableWithoutFault) {
    const double inf = std::numeric_limits<double>::infinity();
    struct FCase {
        double f;
        vn_int out;  // table of 8 with v[i] = i
    };
    const FCase kCases[] = {
        {3.99, 3},    {-3.99, 0},  {1e300, 0},  // saturates; its low 32 bits are -1: index 0
        {-1e300, 0},  {inf, 0},    {-inf, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {4294967301.5, 5},  // 2^32 + 5: the low 32 bits
        {9.3e18, 0},  {-9.3e18, 0},
    };
    for (const FCase &c : kCases) {
        SCOPED_TRACE(c.f);
        Obj o = table("@size 8", "t");
        for (int i = 0; i < 8; ++i) store(o)->values[i] = i;
        Watch w = watch(o);
        object_method_float(o.p, module_symbols()->s_float, c.f, nullptr);
        EXPECT_EQ(w.ints(), std::vector<vn_int>{c.out});
    }
}

TEST(Bang, FollowsTheSeededGenerator) {
    for (const std::vector<int32_t> &tab :
         {std::vector<int32_t>{0, 0, 5, 0}, std::vector<int32_t>{1, 2, 3, 4, 0, 9},
          std::vector<int32_t>{0, 0, 0}, std::vector<int32_t>{7, -3, 2}}) {
        SCOPED_TRACE(::testing::PrintToString(tab));
        vorn::random_seed(12345);
        std::vector<vn_int> expect;
        for (int i = 0; i < 2000; ++i) {
            long r = rerand();
            ASSERT_GE(r, 0);
            ASSERT_LT(r, 32768);
            expect.push_back(reference(tab, static_cast<double>(r % 32768), true));
        }
        Obj o = table("", "t");
        fill(o, tab);
        Watch w = watch(o);
        vorn::random_seed(12345);
        for (int i = 0; i < 2000; ++i) send(o, "bang");
        std::vector<vn_int> got = w.ints();
        EXPECT_EQ(got, expect);
        if (tab == std::vector<int32_t>{0, 0, 5, 0}) {
            for (vn_int g : got) EXPECT_TRUE(g == 2 || g == 0);
        }
    }
}

TEST(Bang, EveryWeightedIndexComesUp) {
    Obj o = table("", "t");
    fill(o, {1, 0, 1, 1});
    Watch w = watch(o);
    vorn::random_seed(7);
    for (int i = 0; i < 400; ++i) send(o, "bang");
    std::vector<int> counts(4);
    for (vn_int g : w.ints()) counts.at(g)++;
    EXPECT_GT(counts[0], 0);
    EXPECT_EQ(counts[1], 0);
    EXPECT_GT(counts[2], 0);
    EXPECT_GT(counts[3], 0);
}

TEST(Send, ANameOnlySendsAWeightedIndex) {
    Obj rcv = make_capture();
    gensym("random_rcv")->s_thing = rcv.p;
    Obj o = table("", "t");
    fill(o, {0, 3, 0, 1});
    vorn::random_seed(99);
    std::vector<std::string> expect;
    for (int i = 0; i < 50; ++i)
        expect.push_back(std::to_string(reference({0, 3, 0, 1}, static_cast<double>(rerand()), true)));
    vorn::random_seed(99);
    for (int i = 0; i < 50; ++i) send(o, "send random_rcv");
    std::vector<std::string> got;
    for (auto &r : received(rcv)) got.push_back(r.text());
    EXPECT_EQ(got, expect);
    gensym("random_rcv")->s_thing = nullptr;
}

// [SECTION] the prefix-sum scan against the walk

int32_t pick_value(std::mt19937_64 &g, int mode) {
    const int32_t kMax = std::numeric_limits<int32_t>::max();
    switch (mode) {
    case 0: return static_cast<int32_t>(g() % 4);                      // small, many ties
    case 1: return g() % 3 ? 0 : static_cast<int32_t>(g() % 1000);     // sparse
    case 2: return static_cast<int32_t>(g() % (uint64_t{kMax} + 1));   // huge
    case 3: return g() % 2 ? kMax : static_cast<int32_t>(g() % 3);     // extremes mixed
    case 5: return static_cast<int32_t>((g() % 128) << 24 | 0xFFFFFF);  // low 24 bits all set
    case 6: return kMax - static_cast<int32_t>(g() % (1 << 24));        // top bits all set
    default: return static_cast<int32_t>(g() % 2001) - 1000;          // negatives: the walk
    }
}

// Targets on the running total through index k, and one unit in the last place either side,
// where rounding decides; or elsewhere.
double pick_fraction(std::mt19937_64 &g, const std::vector<int32_t> &v, bool scaled, size_t k) {
    double s = 0;
    for (int32_t a : v) s += a;
    double p = 0;
    for (size_t i = 0; i <= k; ++i) p += v[i];
    std::uniform_real_distribution<double> u(-0.2, 1.3);
    switch (g() % 8) {
    case 0: return scaled ? std::floor(u(g) * 32768) : u(g);
    case 1:
    case 2:
    case 3: {
        if (s == 0) return u(g);
        double f = scaled ? p * 32768.0 / s : p / s;
        if (scaled) f = std::floor(f) + static_cast<double>(static_cast<int>(g() % 3) - 1);
        else if (g() % 3 == 0) f = std::nextafter(f, g() % 2 ? 2.0 : -1.0);
        return f;
    }
    case 4: {
        const double special[] = {0.0, -0.0, 1.0, 2.0, -1.0, 1e-320, 1e300, -1e300,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(), 32767.0, 32768.0,
                                  std::ldexp(1.0, 53), std::nextafter(1.0, 0.0)};
        return special[g() % (sizeof special / sizeof special[0])];
    }
    default: return scaled ? static_cast<double>(g() % 40000) - 100 : u(g);
    }
}

TEST(WeightedScan, AgreesWithTheWalkOnAMillionTables) {
    std::mt19937_64 g(20240601);
    long fast = 0;
    for (long n = 0; n < 1000000; ++n) {
        std::vector<int32_t> v(1 + g() % 48);
        const int mode = static_cast<int>(g() % 5);
        for (int32_t &a : v) a = pick_value(g, mode);
        if (mode == 4 && g() % 2) v[g() % v.size()] = -1;  // one negative in a table
        const bool scaled = g() % 2;
        const double f = pick_fraction(g, v, scaled, g() % v.size());
        const int32_t want = reference(v, f, scaled);
        const int32_t got = commontable_weightedscan(v.data(), static_cast<int32_t>(v.size()), f, scaled);
        if (got != want) {
            ADD_FAILURE() << "table " << ::testing::PrintToString(v) << " fraction " << f
                          << (scaled ? " scaled" : "") << ": scan " << got << ", walk " << want;
            break;
        }
        bool nonneg = true;
        for (int32_t a : v) nonneg &= a >= 0;
        fast += nonneg;
    }
    EXPECT_GT(fast, 500000);  // most tables took the fast path
}

TEST(WeightedScan, AgreesAcrossBlocksAndRuns) {
    // The scan sums blocks of 256 values and, past 1024 blocks, runs of blocks: lengths on
    // either side of those edges, targets on the running totals there, and values whose low
    // 24 bits are all set, which bring a block's remainders to just below 2^32, or whose top
    // bits are, which bring the sum of their tops to its largest.
    std::mt19937_64 g(256);
    for (size_t len : {255, 256, 257, 511, 512, 513, 262144, 262145, 262144 * 3 + 77}) {
        for (int mode : {0, 1, 2, 3, 5, 6}) {
            std::vector<int32_t> v(len);
            for (int32_t &a : v) a = pick_value(g, mode);
            for (int q = 0; q < 24; ++q) {
                // Runs hold 1, 2 or 4 blocks here: multiples of 1024 values begin runs.
                const size_t unit = q % 3 == 0 ? 1024 : 256;
                size_t k = (g() % (len / unit + 1)) * unit;
                if (q % 2 && k > 0) --k;
                if (q % 3 == 2) k = g() % len;
                k = std::min(k, len - 1);
                const bool scaled = g() % 2;
                const double f = pick_fraction(g, v, scaled, k);
                ASSERT_EQ(commontable_weightedscan(v.data(), static_cast<int32_t>(len), f, scaled),
                          reference(v, f, scaled))
                    << "length " << len << " mode " << mode << " index " << k << " fraction " << f
                    << (scaled ? " scaled" : "");
            }
        }
    }
}

TEST(WeightedScan, AgreesAroundSumsOf2To53) {
    // 2^22 values of the largest integer sum to 2^53 - 2^22: exact below, the walk above.
    const int32_t kMax = std::numeric_limits<int32_t>::max();
    const int64_t kTwo53 = int64_t{1} << 53;
    std::vector<int32_t> v(size_t{1} << 22, kMax);
    const int64_t base = int64_t{kMax} << 22;
    std::mt19937_64 g(53);
    for (int64_t last : {kTwo53 - base - 1, kTwo53 - base, kTwo53 - base + 1, int64_t{kMax}}) {
        SCOPED_TRACE(last);
        std::vector<int32_t> t = v;
        t.push_back(static_cast<int32_t>(last));
        t.push_back(0);
        t.push_back(3);
        // Fractions just below 1 put the target on the last running totals, where the
        // units in the last place of the walk are largest.
        for (int i = 0; i < 6; ++i) {
            double f = i < 4 ? 1.0 - std::ldexp(1.0, -52 + 3 * i)
                             : std::uniform_real_distribution<double>(0.999999, 1.000001)(g);
            for (bool scaled : {false, true}) {
                double x = scaled ? f * 32768 : f;
                EXPECT_EQ(commontable_weightedscan(t.data(), static_cast<int32_t>(t.size()), x, scaled),
                          reference(t, x, scaled))
                    << "fraction " << x;
            }
        }
    }
}

}  // namespace
