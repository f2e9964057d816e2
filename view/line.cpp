// line.cpp: the line segment's walk. Subtracting a fixed step again and again is a chain in
// which each result waits for the one before, far slower than filling memory. But while the
// current value stays within one binade (one power of two to the next), every result is a
// multiple of that binade's unit u and each subtraction rounds the step to the same multiple
// of u; the chain is then an exact arithmetic progression x - j * d, which can be written
// without waiting. Near a binade's edge, and where the step lies exactly halfway between two
// multiples of u (its rounding then depends on the value), the chain is followed one
// subtraction at a time.
#include "view/line.h"

#include "view/vectors.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace {

constexpr double kLow = static_cast<double>(INT32_MIN);
constexpr double kHigh = static_cast<double>(INT32_MAX);

int32_t saturate(double v) {
    if (std::isnan(v)) return 0;
    if (v <= kLow) return INT32_MIN;
    if (v >= kHigh) return INT32_MAX;
    return static_cast<int32_t>(v);
}

// The longest stretch that may start at x: along it the value after j subtractions is
// exactly x - j * d, for j up to and including the answer. 0 when x must be followed one
// subtraction at a time.
int64_t exact_run(double x, double s, double *d, int64_t most) {
    if (s == 0.0) {
        *d = 0.0;
        return most;
    }
    if (!std::isfinite(x) || !std::isfinite(s) || x == 0.0) return 0;
    int e = std::ilogb(x);
    if (e < DBL_MIN_EXP + 53) return 0;  // near the subnormals: no stretch worth the care
    double lower = std::ldexp(1.0, e);   // |x| lies in [lower, 2 * lower)
    double u = std::ldexp(1.0, e - 52);  // the unit of that binade
    double q = s / u;                    // exact: a power of two
    if (!(q < 0x1p52)) return 0;         // one subtraction leaves the binade
    double whole = std::floor(q);
    double frac = q - whole;
    if (frac == 0.5) return 0;           // ties round by the value's parity
    double m = frac < 0.5 ? whole : whole + 1.0;
    *d = m * u;
    // Subtraction j + 1 stays exact while its exact result x - j * d - s keeps within the
    // binade: above `lower` for a positive x, below 2 * lower in size for a negative one.
    double room = x > 0 ? (x - lower) - s : (2.0 * lower + x) - s;
    if (!(room > 0.0)) return 0;
    if (m == 0.0) return most;  // the value never moves
    // Kept short of the edge by a margin that covers the rounding of this estimate; the
    // chain is followed one by one from there.
    double limit = std::floor(room / *d * (1.0 - 1e-9)) - 2.0;
    if (!(limit > 0.0)) return 0;
    return limit >= static_cast<double>(most) ? most : static_cast<int64_t>(limit);
}

// Stores x - j * d for the indexes of walk steps k0 .. k0 + len - 1 that lie in the table.
// Every value of the stretch is an integer multiple of the binade's unit u = 2^(e - 52), so
// its truncation is that multiple shifted right by 52 - e: integers alone, which the
// compiler writes several at a time.
void write_stretch(int32_t *v, int64_t n, int64_t first, int dir, int64_t k0, int64_t len,
                   double x, double d) {
    // Walk step k lies at index first + dir * k; j = k - k0.
    int64_t a = first + dir * k0, b = first + dir * (k0 + len - 1);
    int64_t lo = std::max<int64_t>(std::min(a, b), 0), hi = std::min<int64_t>(std::max(a, b), n - 1);
    if (lo > hi) return;
    int32_t *out = v + lo;
    int64_t count = hi - lo + 1;
    int64_t j0 = dir > 0 ? lo - a : a - lo;  // j of the lowest index written
    double top = x, bottom = x - static_cast<double>(len - 1) * d;
    bool inrange = std::min(top, bottom) > kLow && std::max(top, bottom) < kHigh;
    int e = std::ilogb(x);
    if (!inrange || e > 52) {
        for (int64_t i = 0; i < count; ++i)
            out[i] = saturate(x - static_cast<double>(dir > 0 ? j0 + i : j0 - i) * d);
        return;
    }
    if (e < 0) {  // the whole stretch lies strictly between -1 and 1
        std::fill(out, out + count, 0);
        return;
    }
    int shift = 52 - e;
    int64_t mag = static_cast<int64_t>(std::ldexp(std::fabs(x), shift));  // |x| / u
    int64_t m = static_cast<int64_t>(std::ldexp(d, shift));               // d / u
    // |value| / u at index lo + i is base + i * delta: the size falls toward zero for a
    // positive value and grows for a negative one.
    int64_t sign = x > 0 ? -1 : 1;
    int64_t base = mag + sign * j0 * m;
    int64_t delta = sign * m * (dir > 0 ? 1 : -1);
    if (m == 0) {  // a flat stretch
        int32_t t = static_cast<int32_t>(static_cast<uint64_t>(mag) >> shift);
        std::fill(out, out + count, x > 0 ? t : -t);
        return;
    }
    if ((m << 3) < (int64_t{1} << shift)) {
        // A shallow stretch: the integer part holds for eight indexes or more at a time,
        // each run of one value is a fill, its length found from the remainder.
        uint64_t unit = uint64_t{1} << shift, y = static_cast<uint64_t>(base);
        uint64_t step = static_cast<uint64_t>(m);
        bool falling = delta < 0;
        while (count > 0) {
            uint64_t t = y >> shift, rem = y - (t << shift);
            uint64_t k = falling ? rem / step + 1 : (unit - 1 - rem) / step + 1;
            int64_t len = static_cast<int64_t>(std::min<uint64_t>(k, static_cast<uint64_t>(count)));
            int32_t value = x > 0 ? static_cast<int32_t>(t) : -static_cast<int32_t>(t);
            std::fill(out, out + len, value);
            out += len;
            count -= len;
            y = falling ? y - static_cast<uint64_t>(len) * step : y + static_cast<uint64_t>(len) * step;
        }
        return;
    }
    // Unsigned, so that the running multiple steps by a negative delta by wrapping.
    uint64_t y = static_cast<uint64_t>(base), step = static_cast<uint64_t>(delta);
    while (count > 0) {
        int32_t block = static_cast<int32_t>(std::min<int64_t>(count, int64_t{1} << 30));
        if (x > 0)
            grafel_vectors().shifted(out, block, y, step, shift);
        else
            grafel_vectors().negshifted(out, block, y, step, shift);
        out += block;
        y += step * static_cast<uint64_t>(block);
        count -= block;
    }
}

}  // namespace

void grafel_walk(int32_t *values, int64_t n, int64_t first, int64_t count, int dir, double start,
                 double step) {
    if (!values || n <= 0 || count <= 0) return;
    dir = dir < 0 ? -1 : 1;
    double cur = start;
    int64_t k = 0;
    while (k < count) {
        double d = 0.0;
        int64_t run = exact_run(cur, step, &d, count - k);
        if (run < 16) {
            int64_t idx = first + dir * k;
            if (idx >= 0 && idx < n) values[idx] = saturate(cur);
            cur -= step;
            ++k;
            continue;
        }
        write_stretch(values, n, first, dir, k, run, cur, d);
        cur -= static_cast<double>(run) * d;  // exact, as every value of the stretch
        k += run;
    }
}
