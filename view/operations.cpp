// operations.cpp: the operations on the selected run (operations.h): the passes over a run,
// the road of each through the view's history, and the messages that reach them.
#include "view/operations.h"

#include "view/history.h"

#include "support/symbols.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

__extension__ typedef unsigned __int128 u128;

vn_object *self(grafel *x) { return &x->j_box.b_ob; }

int32_t sat32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Any amount beyond 2^33 saturates every int32 the same way; below it, v + d fits in 64 bits.
constexpr int64_t kFar = int64_t{1} << 33;
int64_t tame(int64_t d) { return std::clamp(d, -kFar, kFar); }

// Nonnegative a over c > 0, to the nearest, halves up: floor((2a + c) / 2c), for a below 2^62.
// Most divisions of a pass share one divisor: for it the quotient is estimated in double,
// exact to within one while the numerator stays below 2^52, and corrected; any other divisor
// divides outright.
struct rounding_divisor {
    uint64_t c;
    double inv;
    bool estimate;
    rounding_divisor(uint64_t common, uint64_t largest)
        : c(common), inv(1.0 / double(2 * common)), estimate(largest < (uint64_t{1} << 51)) {}
    uint64_t operator()(uint64_t a, uint64_t by) const {
        uint64_t num = 2 * a + by;
        if (by != c || !estimate) return num / (2 * by);
        auto q = static_cast<int64_t>(double(num) * inv);
        int64_t r = static_cast<int64_t>(num) - q * static_cast<int64_t>(2 * c);
        if (r < 0) --q;
        else if (r >= static_cast<int64_t>(2 * c)) ++q;
        return static_cast<uint64_t>(q);
    }
};

// Halves away from zero, for a signed numerator.
int64_t round_div(int64_t sum, uint64_t c, const rounding_divisor &by) {
    uint64_t a = sum < 0 ? 0 - static_cast<uint64_t>(sum) : static_cast<uint64_t>(sum);
    auto q = static_cast<int64_t>(by(a, c));
    return sum < 0 ? -q : q;
}

// Each value through f; the old ones into keep when it is given.
template <class F>
void each(int32_t *run, int32_t *keep, int64_t n, F f) {
    if (keep) {
        for (int64_t i = 0; i < n; ++i) {
            int32_t v = run[i];
            keep[i] = v;
            run[i] = f(v);
        }
    } else {
        for (int64_t i = 0; i < n; ++i) run[i] = f(run[i]);
    }
}

void reverse(int32_t *run, int32_t *keep, int64_t n) {
    for (int64_t i = 0, j = n - 1; i < j; ++i, --j) {
        int32_t a = run[i], b = run[j];
        keep[i] = a;
        keep[j] = b;
        run[i] = b;
        run[j] = a;
    }
    if (n & 1) keep[n / 2] = run[n / 2];
}

int64_t rotation(int64_t k, int64_t n) { return n > 0 ? ((k % n) + n) % n : 0; }

void rotate(int32_t *run, int32_t *keep, int64_t n, int64_t k) {
    k = rotation(k, n);
    std::memcpy(keep, run, static_cast<size_t>(n) * sizeof(int32_t));
    std::memcpy(run + k, keep, static_cast<size_t>(n - k) * sizeof(int32_t));
    std::memcpy(run, keep + (n - k), static_cast<size_t>(k) * sizeof(int32_t));
}

// Round half away from zero of v * f, saturated.
int32_t scaled(int32_t v, double f) {
    double t = double(v) * f;
    double a = std::fabs(t);
    if (!(a < 4.0e9)) return t < 0 ? INT32_MIN : INT32_MAX;
    auto whole = static_cast<int64_t>(a);
    if (a - double(whole) >= 0.5) ++whole;
    return sat32(t < 0 ? -whole : whole);
}

// To the nearest multiple of step (positive, at most 2^33), halves away from zero, saturated.
int32_t quantized(int32_t v, int64_t step) {
    int64_t a = v < 0 ? -int64_t{v} : v;
    int64_t q = a / step, r = a % step;
    if (2 * r >= step) ++q;
    int64_t m = q * step;
    return sat32(v < 0 ? -m : m);
}

// Uniform over lo .. hi (at most 2^32 + 1 values) from 45 random bits a draw, the draws
// beyond the largest whole number of spans thrown back.
int32_t random_value(const grafel_op_args &a) {
    uint64_t span = static_cast<uint64_t>(a.hi - a.lo) + 1;
    constexpr uint64_t kBits = uint64_t{1} << 45;
    uint64_t limit = kBits / span * span;
    for (;;) {
        uint64_t u = (static_cast<uint64_t>(a.random() & 0x7fff) << 30) |
                     (static_cast<uint64_t>(a.random() & 0x7fff) << 15) |
                     static_cast<uint64_t>(a.random() & 0x7fff);
        if (u < limit) return static_cast<int32_t>(a.lo + static_cast<int64_t>(u % span));
    }
}

void normalize(int32_t *run, int32_t *keep, int64_t n, const grafel_op_args &a) {
    auto [mn, mx] = std::minmax_element(run, run + n);
    int64_t m = *mn, range = int64_t{*mx} - m, out = a.hi - a.lo;
    if (range == 0) {
        if (keep) std::memcpy(keep, run, static_cast<size_t>(n) * sizeof(int32_t));
        return;
    }
    // lo + (v - m) * out / range, to the nearest: the product passes 64 bits only for ranges
    // near the ends of int32.
    uint64_t ur = uint64_t(range), uo = uint64_t(out);
    if (u128(ur) * uo < (u128(1) << 62)) {
        each(run, keep, n, [&](int32_t v) {
            uint64_t num = uint64_t(v - m) * uo * 2 + ur;
            return static_cast<int32_t>(a.lo + static_cast<int64_t>(num / (2 * ur)));
        });
        return;
    }
    each(run, keep, n, [&](int32_t v) {
        u128 num = u128(uint64_t(v - m)) * uo * 2 + ur;
        return static_cast<int32_t>(a.lo + static_cast<int64_t>(num / (u128(ur) * 2)));
    });
}

// value k = a + (b - a) * k / (n - 1), to the nearest: the quotient and remainder of
// 2|b - a| k + (n - 1) over 2 (n - 1) are carried from one index to the next, exact.
void ramp(int32_t *run, int32_t *keep, int64_t n) {
    int64_t first = run[0], last = run[n - 1];
    int64_t d = last - first;
    uint64_t ad = static_cast<uint64_t>(d < 0 ? -d : d);
    uint64_t span = static_cast<uint64_t>(n - 1), div = 2 * span;
    uint64_t stepq = 2 * ad / div, stepr = 2 * ad % div;
    uint64_t q = 0, r = span;
    int64_t sign = d < 0 ? -1 : 1;
    for (int64_t i = 0; i < n; ++i) {
        keep[i] = run[i];
        run[i] = static_cast<int32_t>(first + sign * static_cast<int64_t>(q));
        q += stepq;
        r += stepr;
        if (r >= div) {
            r -= div;
            ++q;
        }
    }
}

// The window [i - w, i + w] within the run, its sum carried along: each old value is read
// from the run once, just before the window first takes it in, and kept; the value leaving
// the window is read back from the kept copy, since the run there holds a mean already.
void smooth(int32_t *run, int32_t *keep, int64_t n, int64_t w) {
    w = std::min(w, n);
    // The largest sum: every value in the window at the far end of int32.
    uint64_t common = uint64_t(std::min(2 * w + 1, n));
    rounding_divisor by(common, common << 31);
    int64_t sum = 0;
    for (int64_t j = 0; j < w && j < n; ++j) {
        keep[j] = run[j];
        sum += run[j];
    }
    for (int64_t i = 0; i < n; ++i) {
        if (i + w < n) {
            int32_t v = run[i + w];
            keep[i + w] = v;
            sum += v;
        }
        if (i - w - 1 >= 0) sum -= keep[i - w - 1];
        int64_t count = std::min(i + w, n - 1) - std::max<int64_t>(i - w, 0) + 1;
        run[i] = static_cast<int32_t>(round_div(sum, uint64_t(count), by));
    }
}

// The operations that read more of the run than the value they rewrite need the old values
// somewhere, even when the history cannot keep them.
bool reads_run(grafel_op op) {
    return op == grafel_op::reverse || op == grafel_op::rotate || op == grafel_op::ramp ||
           op == grafel_op::smooth;
}

}  // namespace

// [SECTION] the arithmetic

void grafel_op_run(grafel_op op, int32_t *run, int32_t *keep, int64_t n, const grafel_op_args &a) {
    if (n <= 0) return;
    if (reads_run(op) && n == 1) {
        if (keep) keep[0] = run[0];
        return;
    }
    switch (op) {
    case grafel_op::reverse: reverse(run, keep, n); break;
    case grafel_op::rotate: rotate(run, keep, n, a.k); break;
    case grafel_op::shift: {
        int64_t d = tame(a.k);
        each(run, keep, n, [d](int32_t v) { return sat32(v + d); });
        break;
    }
    case grafel_op::scale: each(run, keep, n, [f = a.f](int32_t v) { return scaled(v, f); }); break;
    case grafel_op::quantize: {
        int64_t step = tame(a.k < 0 ? -tame(a.k) : a.k);
        each(run, keep, n, [step](int32_t v) { return quantized(v, step); });
        break;
    }
    case grafel_op::fill: each(run, keep, n, [v = sat32(tame(a.k))](int32_t) { return v; }); break;
    case grafel_op::invert:
        if (a.issigned)
            each(run, keep, n, [](int32_t v) { return sat32(-int64_t{v}); });
        else
            each(run, keep, n, [hi = a.hi](int32_t v) { return sat32(hi - v); });
        break;
    case grafel_op::normalize: normalize(run, keep, n, a); break;
    case grafel_op::randomize: each(run, keep, n, [&a](int32_t) { return random_value(a); }); break;
    case grafel_op::ramp: ramp(run, keep, n); break;
    case grafel_op::smooth: smooth(run, keep, n, std::max<int64_t>(a.k, 0)); break;
    case grafel_op::nudge: {
        int64_t d = tame(a.k), lo = a.lo, hi = a.hi;
        // A value already past the range on the side it moves to stays where it is.
        each(run, keep, n, [=](int32_t v) {
            if (d > 0 && v >= hi) return v;
            if (d < 0 && v <= lo) return v;
            return static_cast<int32_t>(std::clamp(v + d, lo, hi));
        });
        break;
    }
    }
}

bool grafel_op_changes(grafel_op op, const int32_t *run, int64_t n, const grafel_op_args &a) {
    if (n <= 0) return false;
    switch (op) {
    case grafel_op::reverse: return n >= 2;
    case grafel_op::rotate: return n >= 2 && rotation(a.k, n) != 0;
    case grafel_op::ramp: return n >= 3;
    case grafel_op::smooth: return n >= 2 && a.k > 0;
    case grafel_op::shift:
    case grafel_op::nudge: return a.k != 0;
    case grafel_op::scale: return a.f != 1.0;
    case grafel_op::quantize: return a.k != 1 && a.k != -1;
    case grafel_op::normalize: {
        auto [mn, mx] = std::minmax_element(run, run + n);
        return *mn != *mx;
    }
    case grafel_op::fill:
    case grafel_op::invert:
    case grafel_op::randomize: return true;
    }
    return true;
}

grafel_op_args grafel_op_args_of(const grafel *x, int64_t k, double f) {
    const tabledata *d = x->t.store;
    int64_t r = std::max<int32_t>(d->range, 1);
    grafel_op_args a{k, f, 0, r - 1, d->issigned != 0, rerand};
    if (a.issigned) {
        a.lo = -r;
        a.hi = r;
    }
    return a;
}

// [SECTION] on the view

namespace {

int32_t *new_values(int64_t n) {
    return reinterpret_cast<int32_t *>(sysmem_newptr(static_cast<long>(n * sizeof(int32_t))));
}

// The steps of one operation on [start, end), clipped to the table; with `merge`, the nudge
// goes into the step its predecessor made instead of a step of its own.
bool operate(grafel *x, grafel_op op, int64_t start, int64_t end, const grafel_op_args &a,
             const char *name, bool merge) {
    if (x->readonly) {
        object_error(self(x), "%s: the view is read-only; the table is unchanged", name);
        return false;
    }
    tabledata *d = x->t.store;
    start = std::clamp<int64_t>(start, 0, d->size);
    end = std::clamp<int64_t>(end, start, d->size);
    int64_t n = end - start;
    int32_t *run = d->values + start;
    if (!grafel_op_changes(op, run, n, a)) return false;
    grafel_history_endstroke(x);
    grafel_history_scope own(x);
    int32_t *keep = merge ? nullptr : grafel_history_runblock(x, n);
    int32_t *scratch = nullptr;
    if (!keep && reads_run(op)) {
        scratch = new_values(n);
        if (!scratch) {
            object_error(self(x), "%s: out of memory; the table is unchanged", name);
            return false;
        }
    }
    int32_t sel[2] = {x->selstart, x->selend};
    grafel_op_run(op, run, keep ? keep : scratch, n, a);
    sysmem_freeptr(scratch);
    if (keep) grafel_history_keeprun(x, start, n, keep, sel);
    x->t.edited = 0;
    tabledata_notify(d);
    object_notify(&d->t_ob, g_words.editbang, nullptr);
    jbox_redraw(&x->j_box);
    return true;
}

bool has_selection(const grafel *x) { return x->selstart >= 0 && x->selstart < x->selend; }

enum class arg { none, optional, integer, number };
struct message {
    const char *name;
    grafel_op op;
    arg form;
    int64_t fallback;  // the optional argument's default
};
constexpr message kMessages[] = {
    {"reverse", grafel_op::reverse, arg::none, 0},     {"rotate", grafel_op::rotate, arg::optional, 1},
    {"shift", grafel_op::shift, arg::integer, 0},      {"scale", grafel_op::scale, arg::number, 0},
    {"quantize", grafel_op::quantize, arg::integer, 0}, {"fill", grafel_op::fill, arg::integer, 0},
    {"invert", grafel_op::invert, arg::none, 0},       {"normalize", grafel_op::normalize, arg::none, 0},
    {"randomize", grafel_op::randomize, arg::none, 0}, {"ramp", grafel_op::ramp, arg::none, 0},
    {"smooth", grafel_op::smooth, arg::optional, 1},
};

bool is_number(const vn_atom *a) {
    long t = atom_gettype(a);
    return t == VN_ATOM_INT || t == VN_ATOM_FLOAT;
}

}  // namespace

void grafel_op_span(const grafel *x, int64_t *start, int64_t *end) {
    int64_t size = x->t.store->size;
    int64_t s = 0, e = size;
    if (has_selection(x)) {
        s = std::clamp<int64_t>(x->selstart, 0, size);
        e = std::clamp<int64_t>(x->selend, s, size);
        // A selection the table shrank away from leaves nothing: the whole table it is.
        if (s == e) s = 0, e = size;
    }
    *start = s;
    *end = e;
}

bool grafel_operate(grafel *x, grafel_op op, int64_t start, int64_t end, const grafel_op_args &a,
                    const char *name) {
    return operate(x, op, start, end, a, name, false);
}

void grafel_operation(grafel *x, vn_symbol *sel, long argc, vn_atom *argv) {
    const char *name = sel && sel->s_name ? sel->s_name : "";
    const message *m = std::find_if(std::begin(kMessages), std::end(kMessages),
                                    [name](const message &k) { return std::strcmp(k.name, name) == 0; });
    if (m == std::end(kMessages)) return;
    if (argc < 0 || !argv) argc = 0;
    long most = m->form == arg::none ? 0 : 1;
    if (argc > most) {
        object_error(self(x), most ? "%s: takes one number" : "%s: takes no arguments", name);
        return;
    }
    if (argc == 0 && (m->form == arg::integer || m->form == arg::number)) {
        object_error(self(x), "%s: needs a number", name);
        return;
    }
    if (argc == 1 && !is_number(argv)) {
        object_error(self(x), "%s: %s is not a number", name,
                     atom_gettype(argv) == VN_ATOM_SYM ? atom_getsym(argv)->s_name : "the argument");
        return;
    }
    int64_t k = argc ? atom_getlong(argv) : m->fallback;
    double f = argc ? atom_getfloat(argv) : 0.0;
    if (m->op == grafel_op::scale && !std::isfinite(f)) {
        object_error(self(x), "scale: the factor is not a finite number");
        return;
    }
    if (m->op == grafel_op::quantize && k == 0) {
        object_error(self(x), "quantize: the step must not be 0");
        return;
    }
    if (m->op == grafel_op::smooth && k < 0) {
        object_error(self(x), "smooth: the number of neighbours must not be below 0");
        return;
    }
    int64_t start = 0, end = 0;
    grafel_op_span(x, &start, &end);
    grafel_operate(x, m->op, start, end, grafel_op_args_of(x, k, f), name);
}

void grafel_setvalues(grafel *x, vn_symbol *, long argc, vn_atom *argv) {
    if (argc != 1 || !argv || !is_number(argv)) {
        object_error(self(x), "setvalues: needs one number");
        return;
    }
    int64_t start = 0, end = 0;
    if (!has_selection(x) && x->hover && x->hoverindex >= 0) {
        start = x->hoverindex;
        end = start + 1;
    } else {
        grafel_op_span(x, &start, &end);
    }
    grafel_operate(x, grafel_op::fill, start, end, grafel_op_args_of(x, atom_getlong(argv), 0.0),
                   "setvalues");
}

void grafel_nudge(grafel *x, long key, int64_t by) {
    if (x->readonly || !has_selection(x)) return;
    int64_t start = 0, end = 0;
    grafel_op_span(x, &start, &end);
    tabledata *d = x->t.store;
    bool merge = x->nudge.key == key && x->nudge.stamp == d->changes && x->nudge.start == start &&
                 x->nudge.count == end - start && grafel_history_lastrun(x, start, end - start);
    if (!operate(x, grafel_op::nudge, start, end, grafel_op_args_of(x, by, 0.0), "nudge", merge))
        return;
    x->nudge = grafel_nudgerun{key, d->changes, start, end - start};
}
