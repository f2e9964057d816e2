// random.cpp: the table as a distribution: weighted random choice and quantiles. Each request
// sums the table and walks it once; nothing is kept between requests.
#include "engine/commontable.h"

#include "support/symbols.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kScale = 0.000030517578125;  // 2^-15: fractions in 1/32768 steps

double target(double sum, double fraction, bool scaled) {
    double t = sum * fraction;
    if (scaled) t = t * kScale;
    return t;
}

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

blocksum exact(uint32_t lo, uint32_t hi, uint32_t bits) {
    const uint32_t rest = lo - (hi << 24);  // mod 2^32: the remainders' sum
    return {(uint64_t{hi} << 24) + rest, bits};
}

// A whole block: a loop of fixed length, which the compiler vectorises at -O2; unrolled, as
// the loop's own counting would otherwise cost as much as its additions.
blocksum sumblock(const int32_t *v) {
    uint32_t lo = 0, hi = 0, bits = 0;
#pragma GCC unroll 4
    for (int64_t j = 0; j < kBlock; ++j) {
        const uint32_t x = static_cast<uint32_t>(v[j]);
        lo += x;
        hi += x >> 24;
        bits |= x;
    }
    return exact(lo, hi, bits);
}

// The short block at the end of a table.
blocksum sumtail(const int32_t *v, int64_t len) {
    uint32_t lo = 0, hi = 0, bits = 0;
    for (int64_t j = 0; j < len; ++j) {
        const uint32_t x = static_cast<uint32_t>(v[j]);
        lo += x;
        hi += x >> 24;
        bits |= x;
    }
    return exact(lo, hi, bits);
}

// The first pass keeps the sums of at most kGroups runs of whole blocks on the stack, so
// that the second pass walks those sums and rescans only the run that holds the answer.
constexpr int64_t kGroups = 1024;

}  // namespace

// The walk, the choice itself: a double sum in index order, then the target run down value by
// value until it reaches 0 or below. Every faster path must answer what this answers.
int32_t commontable_weightedwalk(const int32_t *v, int32_t n, double fraction, bool scaled) {
    if (n <= 0) return 0;
    double sum = 0;
    for (int32_t i = 0; i < n; ++i) sum += v[i];
    if (sum == 0) return 0;
    double t = target(sum, fraction, scaled);
    for (int32_t i = 0; i < n; ++i) {
        t -= v[i];
        if (t <= 0) return i;
    }
    return n - 1;
}

// The same answer by integer prefix sums, for tables of non-negative values whose sum is
// below 2^53. There every running total of the walk is an exact integer in double, so the
// double sum is exact; a target t in (0, 2^53) is a multiple of its own unit in the last
// place, which divides every integer, so t minus a running total is exact while positive and
// the walk stops at the first index whose running total reaches ceil(t). A target at or above
// 2^53 exceeds the sum, and the walk, exact again once below 2^53, never reaches 0: the last
// index. Anything else goes to the walk itself.
int32_t commontable_weightedscan(const int32_t *v, int32_t n, double fraction, bool scaled) {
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
            const blocksum b = sumtail(v + i, end - i);
            s += b.sum;
            bits |= b.bits;
        }
        groupsum[k] = s;
        sum += s;
    }
    if ((bits >> 31) != 0 || sum >= kExact) return commontable_weightedwalk(v, n, fraction, scaled);
    if (sum == 0) return 0;
    const double t = target(static_cast<double>(sum), fraction, scaled);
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

int32_t commontable_weightedindex(commontable *x, double fraction, bool scaled) {
    const tabledata *d = x->store;
    return commontable_weightedscan(d->values, d->size, fraction, scaled);
}

void commontable_bang(commontable *x) {
    // The remainder keeps the sign of the host's number, as the choice is defined.
    int32_t r = commontable_low32(rerand()) % 32768;
    outlet_int(x->valueoutlet, commontable_weightedindex(x, r, true));
}

void commontable_quantile(commontable *x, vn_int n) {
    outlet_int(x->valueoutlet, commontable_weightedindex(x, commontable_low32(n), true));
}

void commontable_fquantile(commontable *x, double f) {
    outlet_int(x->valueoutlet, commontable_weightedindex(x, f, false));
}

void commontable_sendrandom(commontable *x, vn_object *receiver) {
    // Unreduced: a number of 32768 or more falls on the last index.
    int32_t i = commontable_weightedindex(x, static_cast<double>(rerand()), true);
    object_method_long(receiver, module_symbols()->s_int, i, nullptr);
}
