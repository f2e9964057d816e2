// scan.cpp: the whole-table passes and their variants. Each pass is written once, as plain
// loops the compiler vectorises, and forced inline into one small entry per vector unit whose
// target attribute lets the compiler use that unit; nothing else is compiled for it, so no
// code for a wider unit can be reached from elsewhere.
#include "engine/scan.h"

#include "engine/commontable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>

#define SCAN_INLINE [[gnu::always_inline]] inline

namespace {

// [SECTION] reductions

// Scans fold the values block by block: a loop of fixed length over a local pointer is what
// the compiler vectorises at -O2 (an open-ended one would need a scalar tail it does not add
// there). `id` is the identity of `op`. Blocks are long, so that the vector accumulator is
// folded into the scalar one rarely.
constexpr int64_t kFoldBlock = 256;

template <class T, class Op>
SCAN_INLINE T fold(const int32_t *v, int64_t n, T id, Op op) {
    T acc = id;
    int64_t i = 0;
    for (; n - i >= kFoldBlock; i += kFoldBlock) {
        T b = id;
        for (int64_t j = 0; j < kFoldBlock; ++j) b = op(b, static_cast<T>(v[i + j]));
        acc = op(acc, b);
    }
    for (; i < n; ++i) acc = op(acc, static_cast<T>(v[i]));
    return acc;
}

SCAN_INLINE int32_t min_body(const int32_t *v, int64_t n) {
    return fold(v, n, std::numeric_limits<int32_t>::max(),
                [](int32_t a, int32_t b) { return b < a ? b : a; });
}

SCAN_INLINE int32_t max_body(const int32_t *v, int64_t n) {
    return fold(v, n, std::numeric_limits<int32_t>::min(),
                [](int32_t a, int32_t b) { return b > a ? b : a; });
}

SCAN_INLINE void minmax_body(const int32_t *v, int64_t n, int32_t *lo, int32_t *hi) {
    int32_t l = std::numeric_limits<int32_t>::max(), h = std::numeric_limits<int32_t>::min();
    int64_t i = 0;
    for (; n - i >= kFoldBlock; i += kFoldBlock) {
        int32_t bl = std::numeric_limits<int32_t>::max(), bh = std::numeric_limits<int32_t>::min();
        for (int64_t j = 0; j < kFoldBlock; ++j) {
            const int32_t x = v[i + j];
            bl = x < bl ? x : bl;
            bh = x > bh ? x : bh;
        }
        l = bl < l ? bl : l;
        h = bh > h ? bh : h;
    }
    for (; i < n; ++i) {
        l = v[i] < l ? v[i] : l;
        h = v[i] > h ? v[i] : h;
    }
    *lo = l;
    *hi = h;
}

// The table's sum wraps in 32 bits; unsigned arithmetic makes the wrap defined.
SCAN_INLINE uint32_t sum_body(const int32_t *v, int64_t n) {
    return fold(v, n, uint32_t{0}, [](uint32_t a, uint32_t b) { return a + b; });
}

// [SECTION] the inverse lookup

// Walk from index 0 while values are not above the target, keeping the first index of the
// largest walked value (starting from one above the smallest integer). That index when the
// largest equals the target, else the index of the last walked value (0 when none).
//
// The largest walked value equals the target exactly when the target occurs in the walked
// part, so the answer is the first index holding it before the first value above it, else
// the last walked index. A value stops the walk when it is above the target, or equal to it
// where it can be found: above target - 1, or above the smallest integer when that is the
// target (never the best, so never found as equal). Blocks are checked with that one
// comparison in a vectorisable pass; only the block holding the answer is walked.
SCAN_INLINE int32_t inv_body(const int32_t *v, int32_t n, int32_t target) {
    constexpr int32_t kBest = -2147483647;
    if (target == kBest) return 0;  // the starting best already equals it
    const bool findequal = target != std::numeric_limits<int32_t>::min();
    const int32_t stop = findequal ? target - 1 : target;
    constexpr int64_t kBlock = 128;
    int64_t i = 0;
    for (; n - i >= kBlock; i += kBlock) {
        int32_t hit = 0;
        for (int64_t j = i; j < i + kBlock; ++j) hit |= v[j] > stop;
        if (hit) break;
    }
    for (; i < n; ++i) {
        if (v[i] > target) return i > 0 ? static_cast<int32_t>(i - 1) : 0;
        if (findequal && v[i] == target) return static_cast<int32_t>(i);
    }
    return n - 1;
}

// [SECTION] the weighted choice by prefix sums

// Exact block sums in 32-bit lanes. A block of at most kBlock values is summed twice with
// wrap: the values themselves (the low 32 bits of the true sum) and their top bits v >> 24.
// For non-negative values the true sum lies in [hi * 2^24, hi * 2^24 + 2^32), since the 256
// remainders below 2^24 add up to less than 2^32, so the low 32 bits fix it exactly. `bits`
// collects the sign bit: a negative value anywhere sends the request to the walk, and there
// the block sums are never used.
constexpr int64_t kBlock = 256;

struct blocksum {
    uint64_t sum;
    uint32_t bits;
};

SCAN_INLINE blocksum exact(uint32_t lo, uint32_t hi, uint32_t bits) {
    const uint32_t rest = lo - (hi << 24);  // mod 2^32: the remainders' sum
    return {(uint64_t{hi} << 24) + rest, bits};
}

// A run of values; forced inline, so that for a whole block (sumblock) it is a loop of fixed
// length, which the compiler vectorises at -O2; unrolled, as the loop's own counting would
// otherwise cost as much as its additions.
SCAN_INLINE blocksum sumrun(const int32_t *v, int64_t len) {
    uint32_t lo = 0, hi = 0, bits = 0;
#pragma GCC unroll 4
    for (int64_t j = 0; j < len; ++j) {
        const uint32_t x = static_cast<uint32_t>(v[j]);
        lo += x;
        hi += x >> 24;
        bits |= x;
    }
    return exact(lo, hi, bits);
}

SCAN_INLINE blocksum sumblock(const int32_t *v) { return sumrun(v, kBlock); }

// The first pass keeps the sums of at most kGroups runs of whole blocks on the stack, so
// that the second pass walks those sums and rescans only the run that holds the answer.
constexpr int64_t kGroups = 1024;

// The same answer as the walk by integer prefix sums, for tables of non-negative values whose
// sum is below 2^53. There every running total of the walk is an exact integer in double, so
// the double sum is exact; a target t in (0, 2^53) is a multiple of its own unit in the last
// place, which divides every integer, so t minus a running total is exact while positive and
// the walk stops at the first index whose running total reaches ceil(t). A target at or above
// 2^53 exceeds the sum, and the walk, exact again once below 2^53, never reaches 0: the last
// index. Anything else goes to the walk itself.
SCAN_INLINE int32_t weighted_body(const int32_t *v, int32_t n, double fraction, bool scaled) {
    if (n <= 0) return 0;
    constexpr uint64_t kExact = uint64_t{1} << 53;
    // Runs of `per` blocks, few enough that their sums fit the stack array.
    const int64_t blocks = (int64_t{n} + kBlock - 1) / kBlock;
    const int64_t per = (blocks + kGroups - 1) / kGroups;
    const int64_t span = per * kBlock;
    const int64_t groups = (int64_t{n} + span - 1) / span;
    uint64_t groupsum[kGroups];
    uint64_t sum = 0;  // at most 2^31 values below 2^31: no wrap
    uint32_t bits = 0;
    for (int64_t k = 0; k < groups; ++k) {
        const int64_t end = std::min<int64_t>(n, (k + 1) * span);
        int64_t i = k * span;
        uint64_t s = 0;
        for (; end - i >= kBlock; i += kBlock) {
            const blocksum b = sumblock(v + i);
            s += b.sum;
            bits |= b.bits;
        }
        if (i < end) {
            const blocksum b = sumrun(v + i, end - i);
            s += b.sum;
            bits |= b.bits;
        }
        groupsum[k] = s;
        sum += s;
    }
    if ((bits >> 31) != 0 || sum >= kExact) return commontable_weightedwalk(v, n, fraction, scaled);
    if (sum == 0) return 0;
    const double t = commontable_weightedtarget(static_cast<double>(sum), fraction, scaled);
    if (std::isnan(t) || t >= static_cast<double>(kExact)) return n - 1;
    if (t <= 0) return 0;
    const uint64_t need = static_cast<uint64_t>(std::ceil(t));
    if (need > sum) return n - 1;
    // Runs, then the run's whole blocks, are passed by their sums while the running total
    // stays below the need; only the block holding the answer is walked value by value.
    uint64_t running = 0;
    int64_t k = 0;
    while (k + 1 < groups && running + groupsum[k] < need) running += groupsum[k++];
    const int64_t end = std::min<int64_t>(n, (k + 1) * span);
    int64_t i = k * span;
    for (; end - i >= kBlock; i += kBlock) {
        const uint64_t b = sumblock(v + i).sum;
        if (running + b >= need) break;
        running += b;
    }
    for (; i < end; ++i) {
        running += static_cast<uint32_t>(v[i]);
        if (running >= need) return static_cast<int32_t>(i);
    }
    return n - 1;
}

// [SECTION] the variants

// One entry per pass for a vector unit: ATTR is its target attribute (empty for the oldest).
#define SCAN_VARIANT(NS, ATTR)                                                                  \
    namespace NS {                                                                              \
    ATTR int32_t min(const int32_t *v, int64_t n) { return min_body(v, n); }                    \
    ATTR int32_t max(const int32_t *v, int64_t n) { return max_body(v, n); }                    \
    ATTR void minmax(const int32_t *v, int64_t n, int32_t *lo, int32_t *hi) {                   \
        minmax_body(v, n, lo, hi);                                                              \
    }                                                                                           \
    ATTR uint32_t sum(const int32_t *v, int64_t n) { return sum_body(v, n); }                   \
    ATTR int32_t inv(const int32_t *v, int32_t n, int32_t t) { return inv_body(v, n, t); }      \
    ATTR int32_t weighted(const int32_t *v, int32_t n, double f, bool s) {                      \
        return weighted_body(v, n, f, s);                                                       \
    }                                                                                           \
    }

SCAN_VARIANT(baseline, )
bool always() { return true; }
#if defined(__x86_64__)
SCAN_VARIANT(sse42, [[gnu::target("sse4.2")]])
SCAN_VARIANT(avx2, [[gnu::target("avx2")]])
bool has_sse42() { return __builtin_cpu_supports("sse4.2"); }
bool has_avx2() { return __builtin_cpu_supports("avx2"); }
#endif

#define SCAN_ENTRY(NAME, NS, SUPPORTED) \
    {NAME, SUPPORTED, NS::min, NS::max, NS::minmax, NS::sum, NS::inv, NS::weighted}

const scan_kernels kVariants[] = {
    SCAN_ENTRY("baseline", baseline, always),
#if defined(__x86_64__)
    SCAN_ENTRY("sse4.2", sse42, has_sse42),
    SCAN_ENTRY("avx2", avx2, has_avx2),
#endif
};

// The widest variant the CPU runs, unless GRAFEL_SCANS names another it runs.
int choose() {
    __builtin_cpu_init();  // may run before the runtime's own constructors
    int best = 0;
    for (int i = 0; i < static_cast<int>(std::size(kVariants)); ++i)
        if (kVariants[i].supported()) best = i;
    const char *want = std::getenv("GRAFEL_SCANS");
    if (!want || !*want) return best;
    for (int i = 0; i < static_cast<int>(std::size(kVariants)); ++i)
        if (std::strcmp(kVariants[i].name, want) == 0 && kVariants[i].supported()) return i;
    std::fprintf(stderr, "GRAFEL_SCANS=%s: no such variant on this CPU; using %s\n", want,
                 kVariants[best].name);
    return best;
}

}  // namespace

// Calls before the choice (none are made) would get the oldest unit, which answers the same.
constinit const scan_kernels *g_scans = &kVariants[0];

int scan_variant() {
    static const int chosen = choose();
    return chosen;
}

[[gnu::constructor]] static void scan_choose_at_load() { g_scans = &kVariants[scan_variant()]; }

std::span<const scan_kernels> scan_variants() { return kVariants; }
