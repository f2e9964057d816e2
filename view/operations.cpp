// operations.cpp: the operations on the selected run (operations.h): the passes over a run,
// the road of each through the view's history, and the messages that reach them.
#include "view/operations.h"

#include "view/history.h"

#include "support/methods.h"
#include "support/symbols.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

__extension__ typedef unsigned __int128 u128;

int32_t sat32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Any amount beyond 2^33 saturates every int32 the same way; below it, v + d fits in 64 bits.
constexpr int64_t kFar = int64_t{1} << 33;
int64_t tame(int64_t d) { return std::clamp(d, -kFar, kFar); }

// Each value through f, in place.
template <class F>
void each(int32_t *run, int64_t n, F f) {
    for (int64_t i = 0; i < n; ++i) run[i] = f(run[i]);
}

// v + d for d within int32, saturating, in 32-bit lanes: overflow is the sum's sign differing
// from both v's and d's, and then the end on v's side.
__attribute__((target_clones("avx2", "default"))) void shift32(int32_t *run, int64_t n, int32_t d) {
    for (int64_t i = 0; i < n; ++i) {
        int32_t v = run[i];
        auto r = static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(d));
        int32_t end = (v >> 31) ^ INT32_MAX;
        run[i] = ((v ^ r) & (d ^ r)) < 0 ? end : r;
    }
}

int64_t rotation(int64_t k, int64_t n) { return n > 0 ? ((k % n) + n) % n : 0; }

// new[(i + k) mod n] = old[i]: the longer part slides along the run, the shorter comes from
// the old copy when there is one.
void rotate(int32_t *run, int64_t n, int64_t k, const int32_t *old) {
    k = rotation(k, n);
    if (!old) {
        std::rotate(run, run + (n - k), run + n);
        return;
    }
    auto bytes = [](int64_t c) { return static_cast<size_t>(c) * sizeof(int32_t); };
    if (k <= n - k) {
        std::memmove(run + k, run, bytes(n - k));
        std::memcpy(run, old + (n - k), bytes(k));
    } else {
        std::memmove(run, run + (n - k), bytes(k));
        std::memcpy(run + k, old, bytes(n - k));
    }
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

void normalize(int32_t *run, int64_t n, const grafel_op_args &a) {
    auto [mn, mx] = std::minmax_element(run, run + n);
    int64_t m = *mn, range = int64_t{*mx} - m, out = a.hi - a.lo;
    if (range == 0) return;
    // lo + (v - m) * out / range, to the nearest: the product passes 64 bits only for ranges
    // near the ends of int32.
    uint64_t ur = uint64_t(range), uo = uint64_t(out);
    if (u128(ur) * uo < (u128(1) << 62)) {
        each(run, n, [&](int32_t v) {
            uint64_t num = uint64_t(v - m) * uo * 2 + ur;
            return static_cast<int32_t>(a.lo + static_cast<int64_t>(num / (2 * ur)));
        });
        return;
    }
    each(run, n, [&](int32_t v) {
        u128 num = u128(uint64_t(v - m)) * uo * 2 + ur;
        return static_cast<int32_t>(a.lo + static_cast<int64_t>(num / (u128(ur) * 2)));
    });
}

// value k = a + (b - a) * k / (n - 1), the quotient to the nearest: that is a + sign * q_k with
// q_k = floor((2|b - a| k + (n - 1)) / 2 (n - 1)), whose quotient and remainder are carried
// from index to index, exact. Eight interleaved lanes, each eight indexes a stride, keep the
// carries from waiting on one another; the values are carried in unsigned lanes, where a
// stride past the run's end may wrap without harm.
void ramp(int32_t *run, int64_t n) {
    const int64_t first = run[0], d = int64_t{run[n - 1]} - first;
    const uint64_t ad = static_cast<uint64_t>(d < 0 ? -d : d);
    const uint64_t span = static_cast<uint64_t>(n - 1), div = 2 * span;
    const uint32_t sign = d < 0 ? ~uint32_t{0} : 1;
    auto at = [&](uint64_t k, uint32_t &r) {  // the value at k, and its remainder
        u128 num = u128(2 * ad) * k + span;
        r = static_cast<uint32_t>(num % div);
        return static_cast<uint32_t>(first) + sign * static_cast<uint32_t>(static_cast<uint64_t>(num / div));
    };
    constexpr int kLanes = 8;
    uint32_t val[kLanes], rem[kLanes];
    for (int j = 0; j < kLanes; ++j) val[j] = at(static_cast<uint64_t>(j), rem[j]);
    const u128 stride = u128(2 * ad) * kLanes;
    const auto stepq = static_cast<uint32_t>(static_cast<uint64_t>(stride / div));
    const auto stepr = static_cast<uint32_t>(static_cast<uint64_t>(stride % div));
    // rem + stepr, less div where that reaches div (then one more for the value): the sum may
    // wrap in 32 bits, the difference is exact since the true remainder lies below div.
    const auto wrap = static_cast<uint32_t>(div - stepr);
    const auto div32 = static_cast<uint32_t>(div);
    int64_t k = 0;
#if defined(__SSE2__)
    {
        const __m128i bias = _mm_set1_epi32(INT32_MIN), limit = _mm_set1_epi32(static_cast<int32_t>((wrap - 1) ^ 0x80000000u));
        const __m128i vr = _mm_set1_epi32(static_cast<int32_t>(stepr)), vd = _mm_set1_epi32(static_cast<int32_t>(div32));
        const __m128i vq = _mm_set1_epi32(static_cast<int32_t>(sign * stepq)), vs = _mm_set1_epi32(static_cast<int32_t>(sign));
        auto load = [](const uint32_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); };
        __m128i v0 = load(val), v1 = load(val + 4), r0 = load(rem), r1 = load(rem + 4);
        auto step = [&](__m128i &v, __m128i &r) {
            __m128i carry = _mm_cmpgt_epi32(_mm_xor_si128(r, bias), limit);  // r >= wrap, unsigned
            r = _mm_sub_epi32(_mm_add_epi32(r, vr), _mm_and_si128(carry, vd));
            v = _mm_add_epi32(_mm_add_epi32(v, vq), _mm_and_si128(carry, vs));
        };
        for (; k + kLanes <= n; k += kLanes) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(run + k), v0);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(run + k + 4), v1);
            step(v0, r0);
            step(v1, r1);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(val), v0);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(val + 4), v1);
    }
#else
    for (; k + kLanes <= n; k += kLanes) {
        for (int j = 0; j < kLanes; ++j) {
            run[k + j] = static_cast<int32_t>(val[j]);
            uint32_t carry = rem[j] >= wrap ? 1 : 0;
            rem[j] = rem[j] + stepr - (carry ? div32 : 0);
            val[j] += sign * (stepq + carry);
        }
    }
#endif
    for (int j = 0; k + j < n; ++j) run[k + j] = static_cast<int32_t>(val[j]);
}

// The mean of old values [lo, hi) of the run, to the nearest, halves away from zero, from a
// sum that is exact in double: below 2^21 values the quotient lies at least 1/2c from any
// half it is not, far beyond the division's error, so the rounding of the double is exact.
int32_t mean(double sum, int64_t count) {
    double t = sum / double(count);
    return static_cast<int32_t>(t + (t < 0 ? -0.5 : 0.5));
}

// The window [i - w, i + w] within the run, a block of indexes at a time: the block's old
// values and the w on either side are copied out first (those before it kept from the block
// before, which already holds means), so the run is rewritten in place with a buffer of the
// block's size. Within a block the sums are differences of running sums; for w = 1 and away
// from the ends the three values are added outright, which the compiler does in vectors.
// out[k] = the mean of in[k - 1], in[k], in[k + 1]: the three added outright, in the widest
// vector unit the CPU has.
__attribute__((target_clones("avx2", "default"))) void smooth3(const int32_t *in, int32_t *out, int64_t count) {
    constexpr double third = 1.0 / 3.0;
    for (int64_t k = 0; k < count; ++k) {
        double t = (double(in[k - 1]) + double(in[k]) + double(in[k + 1])) * third;
        out[k] = static_cast<int32_t>(t + (t < 0 ? -0.5 : 0.5));
    }
}

constexpr int64_t kBlock = 4096;
int64_t smooth_room(int64_t n, int64_t w) { return kBlock + 2 * std::min(w, n); }
long smooth_bytes(int64_t n, int64_t w) {
    int64_t room = smooth_room(n, w);
    return static_cast<long>((w == 1 ? 0 : (room + 1) * sizeof(int64_t)) + room * sizeof(int32_t));
}
void smooth(int32_t *run, int64_t n, int64_t w, char *work) {
    const int64_t room = smooth_room(n, w);
    auto *sums = reinterpret_cast<int64_t *>(work);
    auto *buf = reinterpret_cast<int32_t *>(work + (w == 1 ? 0 : (room + 1) * sizeof(int64_t)));
    w = std::min(w, n);
    // Sums of up to 2^21 int32 values are exact in double; wider windows divide in integers.
    const bool exact = 2 * w + 1 < (int64_t{1} << 21);
    int64_t held = 0;  // old values before the block, at buf[0 .. held)
    for (int64_t c = 0; c < n; c += kBlock) {
        const int64_t e = std::min(c + kBlock, n), lo = c - held, hi = std::min(e + w, n);
        std::memcpy(buf + held, run + c, static_cast<size_t>(hi - c) * sizeof(int32_t));
        const int32_t *old = buf - lo;  // old[i] for i in [lo, hi)
        int64_t i = c;
        if (w == 1) {
            const int64_t mid = std::min(e, n - 1);
            if (i == 0) run[i++] = mean(double(old[0]) + old[1], 2);
            if (i < mid) smooth3(old + i, run + i, mid - i);
            i = std::max(i, mid);
            if (i < e) run[i] = mean(double(old[i - 1]) + old[i], 2), ++i;
        } else {
            sums[0] = 0;
            for (int64_t j = lo; j < hi; ++j) sums[j - lo + 1] = sums[j - lo] + old[j];
            for (; i < e; ++i) {
                int64_t a = std::max<int64_t>(i - w, 0), b = std::min(i + w + 1, n);
                int64_t sum = sums[b - lo] - sums[a - lo];
                if (exact) {
                    run[i] = mean(double(sum), b - a);
                } else {
                    uint64_t abs = sum < 0 ? 0 - uint64_t(sum) : uint64_t(sum), c2 = 2 * uint64_t(b - a);
                    auto q = static_cast<int64_t>((2 * abs + uint64_t(b - a)) / c2);
                    run[i] = static_cast<int32_t>(sum < 0 ? -q : q);
                }
            }
        }
        // The w old values before the next block, from this one's copy.
        const int64_t keep = std::min(w, e - lo);
        std::memmove(buf, buf + (e - keep - lo), static_cast<size_t>(keep) * sizeof(int32_t));
        held = keep;
    }
}

}  // namespace

// [SECTION] the arithmetic

long grafel_op_workbytes(grafel_op op, int64_t n, const grafel_op_args &a) {
    return op == grafel_op::smooth && n > 1 && a.k > 0 ? smooth_bytes(n, a.k) : 0;
}

bool grafel_op_run(grafel_op op, int32_t *run, int64_t n, const grafel_op_args &a, const int32_t *old,
                   char *work) {
    if (n <= 1 && (op == grafel_op::reverse || op == grafel_op::rotate || op == grafel_op::ramp ||
                   op == grafel_op::smooth))
        return true;
    if (n <= 0) return true;
    switch (op) {
    case grafel_op::reverse: std::reverse(run, run + n); break;
    case grafel_op::rotate: rotate(run, n, a.k, old); break;
    case grafel_op::shift:
        if (a.k >= INT32_MIN && a.k <= INT32_MAX) {
            shift32(run, n, static_cast<int32_t>(a.k));
        } else {
            int64_t d = tame(a.k);
            each(run, n, [d](int32_t v) { return sat32(v + d); });
        }
        break;
    case grafel_op::scale: each(run, n, [f = a.f](int32_t v) { return scaled(v, f); }); break;
    case grafel_op::quantize: {
        int64_t step = tame(a.k < 0 ? -tame(a.k) : a.k);
        each(run, n, [step](int32_t v) { return quantized(v, step); });
        break;
    }
    case grafel_op::fill: std::fill(run, run + n, sat32(tame(a.k))); break;
    case grafel_op::invert:
        if (a.issigned)
            each(run, n, [](int32_t v) { return sat32(-int64_t{v}); });
        else
            each(run, n, [hi = a.hi](int32_t v) { return sat32(hi - v); });
        break;
    case grafel_op::normalize: normalize(run, n, a); break;
    case grafel_op::randomize: each(run, n, [&a](int32_t) { return random_value(a); }); break;
    case grafel_op::ramp: ramp(run, n); break;
    case grafel_op::smooth: {
        if (a.k <= 0) break;
        char *own = work ? nullptr : sysmem_newptr(grafel_op_workbytes(op, n, a));
        if (!work && !own) return false;
        smooth(run, n, a.k, work ? work : own);
        sysmem_freeptr(own);
        break;
    }
    case grafel_op::nudge: {
        int64_t d = tame(a.k), lo = a.lo, hi = a.hi;
        // A value already past the range on the side it moves to stays where it is.
        each(run, n, [=](int32_t v) {
            if (d > 0 && v >= hi) return v;
            if (d < 0 && v <= lo) return v;
            return static_cast<int32_t>(std::clamp(v + d, lo, hi));
        });
        break;
    }
    }
    return true;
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
    int32_t sel[2] = {x->selstart, x->selend};
    // What the pass needs comes before the step is kept: without it, nothing changes.
    long workbytes = grafel_op_workbytes(op, n, a);
    char *work = workbytes > 0 ? sysmem_newptr(workbytes) : nullptr;
    if (workbytes > 0 && !work) {
        object_error(self(x), "%s: out of memory; the table is unchanged", name);
        return false;
    }
    int32_t *keep = merge ? nullptr : grafel_history_runcopy(x, start, n);
    grafel_op_run(op, run, n, a, keep, work);
    sysmem_freeptr(work);
    if (keep) grafel_history_keeprun(x, start, n, keep, sel);
    x->t.edited = 0;
    tabledata_notify(d);
    object_notify(&d->t_ob, g_words.editbang, nullptr);
    jbox_redraw(&x->j_box);
    return true;
}


using arg = grafel_op_form;
using message = grafel_op_message;
// Every operation's message: the view registers these, and the editor's commands are those
// that need no argument.
constexpr message kMessages[] = {
    {"reverse", grafel_op::reverse, arg::none, 0,
     "reverse: the selected run (else the whole table) back to front"},
    {"rotate", grafel_op::rotate, arg::optional, 1,
     "rotate [K]: rotates the run K places (default 1) toward higher indexes"},
    {"shift", grafel_op::shift, arg::integer, 0,
     "shift D: adds D to every value of the run, saturated"},
    {"scale", grafel_op::scale, arg::number, 0,
     "scale F: multiplies every value of the run by F, rounded, saturated"},
    {"quantize", grafel_op::quantize, arg::integer, 0,
     "quantize STEP: every value of the run to the nearest multiple of STEP"},
    {"fill", grafel_op::fill, arg::integer, 0,
     "fill V: every value of the run V"},
    {"invert", grafel_op::invert, arg::none, 0,
     "invert: every value v of the run as range - 1 - v (-v when signed)"},
    {"normalize", grafel_op::normalize, arg::none, 0,
     "normalize: stretches the run to the bottom and top of the value range"},
    {"randomize", grafel_op::randomize, arg::none, 0,
     "randomize: every value of the run drawn from the value range"},
    {"ramp", grafel_op::ramp, arg::none, 0,
     "ramp: a straight line from the run's first value to its last"},
    {"smooth", grafel_op::smooth, arg::optional, 1,
     "smooth [N]: each value of the run the mean of its 2N + 1 neighbours"},
};

bool is_number(const vn_atom *a) {
    long t = atom_gettype(a);
    return t == VN_ATOM_INT || t == VN_ATOM_FLOAT;
}

}  // namespace

std::span<const grafel_op_message> grafel_op_messages() { return kMessages; }

bool grafel_op_needsnone(const message &m) {
    return m.form == arg::none || m.form == arg::optional;
}

void grafel_op_register(vn_class *c) {
    for (const message &m : kMessages) {
        const reg_message entry[] = {reg_message_of<grafel_operation>(m.name, m.synopsis)};
        reg_add_messages(c, entry);
    }
}

void grafel_op_span(const grafel *x, int64_t *start, int64_t *end) {
    int64_t size = x->t.store->size;
    int64_t s = 0, e = size;
    if (grafel_hasselection(x)) {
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
    if (!grafel_hasselection(x) && x->hover && x->hoverindex >= 0) {
        start = x->hoverindex;
        end = start + 1;
    } else {
        grafel_op_span(x, &start, &end);
    }
    grafel_operate(x, grafel_op::fill, start, end, grafel_op_args_of(x, atom_getlong(argv), 0.0),
                   "setvalues");
}

void grafel_nudge(grafel *x, long key, int64_t by) {
    if (x->readonly || !grafel_hasselection(x)) return;
    int64_t start = 0, end = 0;
    grafel_op_span(x, &start, &end);
    tabledata *d = x->t.store;
    bool merge = x->nudge.key == key && x->nudge.stamp == d->changes && x->nudge.start == start &&
                 x->nudge.count == end - start && grafel_history_lastrun(x, start, end - start);
    if (!operate(x, grafel_op::nudge, start, end, grafel_op_args_of(x, by, 0.0), "nudge", merge))
        return;
    x->nudge = grafel_nudgerun{key, d->changes, start, end - start};
}
