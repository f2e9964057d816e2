// random.cpp: the table as a distribution: weighted random choice and quantiles. Each request
// sums the table and walks it once; nothing is kept between requests.
#include "engine/commontable.h"

#include "engine/scan.h"
#include "support/symbols.h"


double commontable_weightedtarget(double sum, double fraction, bool scaled) {
    constexpr double kScale = 0.000030517578125;  // 2^-15: fractions in 1/32768 steps
    double t = sum * fraction;
    if (scaled) t = t * kScale;
    return t;
}

// The walk, the choice itself: a double sum in index order, then the target run down value by
// value until it reaches 0 or below. Every faster path must answer what this answers.
int32_t commontable_weightedwalk(const int32_t *v, int32_t n, double fraction, bool scaled) {
    if (n <= 0) return 0;
    double sum = 0;
    for (int32_t i = 0; i < n; ++i) sum += v[i];
    if (sum == 0) return 0;
    double t = commontable_weightedtarget(sum, fraction, scaled);
    for (int32_t i = 0; i < n; ++i) {
        t -= v[i];
        if (t <= 0) return i;
    }
    return n - 1;
}

// The same answer by integer prefix sums where that is exact, in the scan variant chosen at
// load (engine/scan.cpp).
int32_t commontable_weightedscan(const int32_t *v, int32_t n, double fraction, bool scaled) {
    return scans().weighted(v, n, fraction, scaled);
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
