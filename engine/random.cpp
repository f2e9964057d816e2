// random.cpp: the table as a distribution: weighted random choice and quantiles. Each request
// sums the table and walks it once; nothing is kept between requests.
#include "commontable.h"

#include "../module/module.h"

#include <cmath>

namespace {

constexpr double kScale = 0.000030517578125;  // 2^-15: fractions in 1/32768 steps

double target(double sum, double fraction, bool scaled) {
    double t = sum * fraction;
    if (scaled) t = t * kScale;
    return t;
}

int32_t low32(vn_int v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

}  // namespace

// The walk as the choice is defined: a double sum in index order, then the target run down
// value by value until it reaches 0 or below.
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
    constexpr int64_t kExact = int64_t{1} << 53;
    constexpr int64_t kBlock = 64;  // fixed-length inner loops vectorise at -O2
    int64_t sum = 0;
    int32_t lowest = 0;
    int64_t i = 0;
    for (; n - i >= kBlock; i += kBlock) {
        int64_t bsum = 0;
        int32_t blow = 0;
        for (int64_t j = i; j < i + kBlock; ++j) {
            bsum += v[j];
            blow = v[j] < blow ? v[j] : blow;
        }
        sum += bsum;
        lowest = blow < lowest ? blow : lowest;
    }
    for (; i < n; ++i) {
        sum += v[i];
        lowest = v[i] < lowest ? v[i] : lowest;
    }
    if (lowest < 0 || sum >= kExact) return commontable_weightedwalk(v, n, fraction, scaled);
    if (sum == 0) return 0;
    const double t = target(static_cast<double>(sum), fraction, scaled);
    if (std::isnan(t) || t >= static_cast<double>(kExact)) return n - 1;
    if (t <= 0) return 0;
    const int64_t need = static_cast<int64_t>(std::ceil(t));
    if (need > sum) return n - 1;
    // Whole blocks whose running total stays below the need are passed by their sums.
    int64_t running = 0;
    i = 0;
    for (; n - i >= kBlock; i += kBlock) {
        int64_t block = 0;
        for (int64_t j = i; j < i + kBlock; ++j) block += v[j];
        if (running + block >= need) break;
        running += block;
    }
    for (; i < n; ++i) {
        running += v[i];
        if (running >= need) return static_cast<int32_t>(i);
    }
    return n - 1;
}

int32_t commontable_weightedindex(commontable *x, double fraction, bool scaled) {
    const tabledata *d = x->store;
    if (!d) return 0;
    return commontable_weightedscan(d->values, d->size, fraction, scaled);
}

void commontable_bang(commontable *x) {
    // The remainder keeps the sign of the host's number, as the choice is defined.
    int32_t r = low32(rerand()) % 32768;
    outlet_int(x->valueoutlet, commontable_weightedindex(x, r, true));
}

void commontable_quantile(commontable *x, vn_int n) {
    outlet_int(x->valueoutlet, commontable_weightedindex(x, low32(n), true));
}

void commontable_fquantile(commontable *x, double f) {
    outlet_int(x->valueoutlet, commontable_weightedindex(x, f, false));
}

void commontable_sendrandom(commontable *x, vn_object *receiver) {
    // Unreduced: a number of 32768 or more falls on the last index.
    int32_t i = commontable_weightedindex(x, static_cast<double>(rerand()), true);
    object_method_long(receiver, module_symbols()->s_int, i, nullptr);
}
