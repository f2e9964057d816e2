// vectors_test.cpp: each variant of the view's vector passes that the build made and this CPU
// runs, against plain loops, over lengths around the lanes' widths and values at the ends of
// int32; and smooth, which runs through them, against the plain mean of each window for
// widths and runs on either side of its blocks and of its limits.
#include "engine/scan.h"
#include "view/operations.h"
#include "view/vectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

__extension__ typedef __int128 i128;

// num / den to the nearest, halves away from zero, den > 0.
int32_t nearest(i128 num, i128 den) {
    i128 a = num < 0 ? -num : num;
    i128 q = a / den;
    if (2 * (a % den) >= den) ++q;
    return static_cast<int32_t>(num < 0 ? -q : q);
}

// Random values, a third of them at or next to the ends of int32.
std::vector<int32_t> values(std::mt19937_64 &g, size_t n) {
    const int32_t ends[] = {INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 1, 0, -1, 1};
    std::vector<int32_t> v(n);
    for (int32_t &a : v) a = g() % 3 == 0 ? ends[g() % 7] : static_cast<int32_t>(static_cast<uint32_t>(g()));
    return v;
}

const size_t kLengths[] = {0, 1, 3, 7, 8, 9, 31, 33, 1000, 16385, 20000};

std::vector<const grafel_vector_passes *> runnable() {
    std::vector<const grafel_vector_passes *> out;
    for (const grafel_vector_passes &k : grafel_vector_variants())
        if (k.supported()) out.push_back(&k);
    return out;
}

}  // namespace

TEST(ViewVectors, TheVariantInUseIsTheOneTheScansUse) {
    // The same names in the same order as the scans', and the one the scans chose in use, so
    // that GRAFEL_SCANS=baseline (the second run of this test) forces these passes too.
    auto all = grafel_vector_variants();
    auto scan = scan_variants();
    ASSERT_EQ(all.size(), scan.size());
    for (size_t i = 0; i < all.size(); ++i) EXPECT_STREQ(all[i].name, scan[i].name);
    EXPECT_STREQ(grafel_vectors().name, scans().name);
    const char *want = std::getenv("GRAFEL_SCANS");
    if (want && *want) {
        EXPECT_STREQ(grafel_vectors().name, want);
    }
}

TEST(ViewVectors, EveryVariantAnswersWhatThePlainLoopsAnswer) {
    std::mt19937_64 g(7);
    for (const grafel_vector_passes *k : runnable()) {
        SCOPED_TRACE(k->name);
        for (size_t n : kLengths) {
            SCOPED_TRACE(n);
            const std::vector<int32_t> v = values(g, n);
            for (int32_t d : {0, 1, -1, 12345, INT32_MAX, INT32_MIN}) {
                std::vector<int32_t> got = v, want = v;
                k->shift(got.data(), int64_t(n), d);
                for (int32_t &a : want) a = static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + d, INT32_MIN, INT32_MAX));
                ASSERT_EQ(got, want) << "shift " << d;
            }
            if (n >= 3) {
                std::vector<int32_t> got(n - 2), want(n - 2);
                k->smooth3(v.data() + 1, got.data(), int64_t(n) - 2);
                for (size_t i = 1; i + 1 < n; ++i) want[i - 1] = nearest(i128{v[i - 1]} + v[i] + v[i + 1], 3);
                ASSERT_EQ(got, want) << "smooth3";
            }
            {
                // The window taking in, letting go of, both and neither.
                const std::vector<int32_t> out = values(g, n);
                for (int form = 0; form < 4; ++form) {
                    const int32_t *in = form & 1 ? v.data() : nullptr, *gone = form & 2 ? out.data() : nullptr;
                    std::vector<int64_t> got(n), want(n);
                    int64_t sum = -5, last = k->window(in, gone, got.data(), int64_t(n), -5);
                    for (size_t i = 0; i < n; ++i) want[i] = sum += (in ? in[i] : 0) - int64_t{gone ? gone[i] : 0};
                    ASSERT_EQ(got, want) << "window " << form;
                    ASSERT_EQ(last, sum) << "window " << form;
                }
            }
            for (int64_t c : {int64_t{1}, int64_t{3}, int64_t{201}, int64_t{524287}}) {
                // Sums of c values, at both ends and in between, halves on either side.
                std::vector<int64_t> sums(n);
                for (size_t i = 0; i < n; ++i) {
                    int64_t top = c * int64_t{INT32_MAX}, bottom = c * int64_t{INT32_MIN};
                    switch (g() % 4) {
                    case 0: sums[i] = g() % 2 ? top - int64_t(g() % 3) : bottom + int64_t(g() % 3); break;
                    case 1: sums[i] = (int64_t(g() % 2001) - 1000) * c + (c / 2) * (g() % 2 ? 1 : -1); break;
                    default: sums[i] = bottom + int64_t(g() % uint64_t(top - bottom + 1)); break;
                    }
                }
                std::vector<int32_t> got(n), want(n);
                if (c % 2 == 1) {
                    k->means(sums.data(), got.data(), int64_t(n), c);
                    for (size_t i = 0; i < n; ++i) want[i] = nearest(sums[i], c);
                    ASSERT_EQ(got, want) << "means " << c;
                }
                for (int64_t dc : {-1, 0, 1}) {
                    // Counts c + i dc, kept at least 1 and their sums within them.
                    const int64_t c0 = dc < 0 ? c + int64_t(n) : c;
                    if (c0 + dc * int64_t(n) >= (int64_t{1} << 19)) continue;
                    std::vector<int64_t> s = sums;
                    for (size_t i = 0; i < n; ++i) {
                        const int64_t count = c0 + dc * int64_t(i);
                        s[i] = sums[i] / c * count + (count % 2 == 0 && g() % 2 ? count / 2 : 0);
                        s[i] = std::clamp(s[i], count * int64_t{INT32_MIN}, count * int64_t{INT32_MAX});
                        want[i] = nearest(s[i], count);
                    }
                    k->divide(s.data(), got.data(), int64_t(n), c0, dc);
                    ASSERT_EQ(got, want) << "divide " << c0 << " " << dc;
                }
            }
            {
                const uint64_t y = 0x123456789abcdefULL, step = 0xfedcba987ULL;
                std::vector<int32_t> got(n), neg(n), want(n);
                k->shifted(got.data(), int32_t(n), y, step, 33);
                k->negshifted(neg.data(), int32_t(n), y, step, 33);
                for (size_t i = 0; i < n; ++i) want[i] = static_cast<int32_t>((y + i * step) >> 33);
                ASSERT_EQ(got, want) << "shifted";
                for (int32_t &a : want) a = -a;
                ASSERT_EQ(neg, want) << "negshifted";
            }
            {
                std::vector<int32_t> to(n + 1, 7);
                k->keep(v.data(), int64_t(n), to.data() + 1);  // a destination off its alignment
                ASSERT_TRUE(std::equal(v.begin(), v.end(), to.begin() + 1)) << "keep";
                ASSERT_EQ(to[0], 7);
            }
            {
                // Lanes starting at 0, 1, ..., stepping by 8 and 3 of a remainder out of 5.
                uint32_t val[8], rem[8];
                const grafel_ramp_step s{8, 3, 5 - 3, 5, 1};
                for (uint32_t j = 0; j < 8; ++j) val[j] = j * 100, rem[j] = j % 5;
                std::vector<int32_t> got(n, -1), want(n, -1);
                uint32_t wv[8], wr[8];
                std::copy(val, val + 8, wv);
                std::copy(rem, rem + 8, wr);
                int64_t wk = 0;
                for (; wk + 8 <= int64_t(n); wk += 8) {
                    for (int j = 0; j < 8; ++j) {
                        want[size_t(wk + j)] = static_cast<int32_t>(wv[j]);
                        bool carry = wr[j] >= s.wrap;
                        wr[j] = wr[j] + s.r - (carry ? s.div : 0);
                        wv[j] += s.q + (carry ? s.sign : 0);
                    }
                }
                ASSERT_EQ(k->ramp(got.data(), int64_t(n), val, rem, s), wk) << "ramp";
                ASSERT_EQ(got, want) << "ramp";
                ASSERT_TRUE(std::equal(val, val + 8, wv) && std::equal(rem, rem + 8, wr)) << "ramp";
            }
        }
    }
}

TEST(ViewVectors, SmoothOfEveryWidthIsThePlainMeanOfEachWindow) {
    // Widths from 1 past the run's length and past int32; runs on either side of the blocks
    // (4096) and long enough for full windows at the widest width whose means go in lanes.
    const int64_t widths[] = {1, 2, 3, 4095, 4096, 4097, 100000, 262143, 262144, 2147483647, int64_t{1} << 40};
    const size_t lengths[] = {2, 3, 5, 4096, 4097, 8193, 530000};
    std::mt19937_64 g(11);
    for (size_t n : lengths) {
        for (int kind = 0; kind < 3; ++kind) {
            std::vector<int32_t> v = kind == 0 ? values(g, n) : std::vector<int32_t>(n, kind == 1 ? INT32_MAX : INT32_MIN);
            if (kind == 2) v[n / 2] = 0;
            std::vector<i128> sum(n + 1, 0);
            for (size_t i = 0; i < n; ++i) sum[i + 1] = sum[i] + v[i];
            for (int64_t w : widths) {
                if (n == 530000 && w < 262143 && w != 1 && w != 100000) continue;  // the long run's own widths
                SCOPED_TRACE(std::to_string(n) + " values, width " + std::to_string(w) + ", kind " + std::to_string(kind));
                std::vector<int32_t> got = v;
                const grafel_op_args a{w, 0.0, 0, 0, true, nullptr};
                ASSERT_TRUE(grafel_op_run(grafel_op::smooth, got.data(), int64_t(n), a));
                for (size_t i = 0; i < n; ++i) {
                    const int64_t lo = std::max<int64_t>(int64_t(i) - w, 0), hi = std::min<int64_t>(int64_t(i) + w + 1, int64_t(n));
                    ASSERT_EQ(got[i], nearest(sum[size_t(hi)] - sum[size_t(lo)], hi - lo)) << "index " << i;
                }
            }
        }
    }
}
