// operations.cpp: the operations on the selected run (operations.h): the passes over a run,
// the road of each through the view's history, and the messages that reach them. The passes
// that run in vector lanes are in view/vectors.cpp.
//
// Index of this file:
// [SECTION] the passes
// [SECTION] the arithmetic
// [SECTION] on the view
#include "view/operations.h"

#include "view/history.h"
#include "view/vectors.h"

#include "support/guards.h"
#include "support/methods.h"
#include "support/symbols.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

// [SECTION] the passes

namespace {

__extension__ typedef unsigned __int128 u128;

// Any amount beyond 2^33 saturates every int32 the same way; below it, v + d fits in 64 bits.
constexpr int64_t kFar = int64_t{1} << 33;
int64_t tame(int64_t d) { return std::clamp(d, -kFar, kFar); }

// Each value through f, in place.
template <class F>
void each(int32_t *run, int64_t n, F f) {
    for (int64_t i = 0; i < n; ++i) run[i] = f(run[i]);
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
    return clamp32(t < 0 ? -whole : whole);
}

// To the nearest multiple of step (positive, at most 2^33), halves away from zero, saturated.
int32_t quantized(int32_t v, int64_t step) {
    int64_t a = v < 0 ? -int64_t{v} : v;
    int64_t q = a / step, r = a % step;
    if (2 * r >= step) ++q;
    int64_t m = q * step;
    return clamp32(v < 0 ? -m : m);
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

// Uniform over 0 .. top (below 2^45) from 45 random bits a draw, as random_value draws.
int64_t random_below(long (*random)(), int64_t top) {
    grafel_op_args a{};
    a.lo = 0;
    a.hi = top;
    a.random = random;
    return random_value(a);
}

// Each index from the last down swaps with one drawn uniformly at or below it.
void shuffle(int32_t *run, int64_t n, long (*random)()) {
    for (int64_t i = n - 1; i > 0; --i) std::swap(run[i], run[random_below(random, i)]);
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
// carries from waiting on one another.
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
    const grafel_ramp_step step{sign * stepq, stepr, static_cast<uint32_t>(div - stepr),
                                static_cast<uint32_t>(div), sign};
    const int64_t k = grafel_vectors().ramp(run, n, val, rem, step);
    for (int j = 0; k + j < n; ++j) run[k + j] = static_cast<int32_t>(val[j]);
}

// sum / count to the nearest, halves away from zero, for count >= 1 and |sum| below
// count * 2^31: a quotient in double that is off by at most one, made exact in integers.
int32_t mean(int64_t sum, int64_t count) {
    const uint64_t a = sum < 0 ? 0 - uint64_t(sum) : uint64_t(sum), c = uint64_t(count);
    auto q = static_cast<uint64_t>(double(a) / double(c) + 0.5);
    // The answer is floor(num / den); both products stay below 2^64 for q, c below 2^32.
    const uint64_t num = 2 * a + c, den = 2 * c;
    if (q * den > num)
        --q;
    else if ((q + 1) * den <= num)
        ++q;
    return static_cast<int32_t>(sum < 0 ? -static_cast<int64_t>(q) : static_cast<int64_t>(q));
}

// Each value becomes the mean of the old values in [i - w, i + w] within the run. The run is
// rewritten in place a block at a time, so the values a window needs have to be read before
// they are written over: those ahead of the block still stand in the run, and the last w + 1
// old values behind it wait in a ring, index j at slot j mod (w + 1), which index j + w + 1
// (the first whose window lets j go) reads and then fills with its own. For w = 1 the three
// values are added outright from a copy of the block; wider windows carry their sum from
// index to index, one value in and one out, so that every width costs the run's length.
constexpr int64_t kBlock = 4096;
int64_t ring_slots(int64_t n, int64_t w) { return w + 1 < n ? w + 1 : 0; }
long smooth_bytes(int64_t n, int64_t w) {
    w = std::min(w, n);
    if (w == 1) return static_cast<long>((kBlock + 2) * sizeof(int32_t));
    return static_cast<long>(kBlock * sizeof(int64_t) + ring_slots(n, w) * sizeof(int32_t));
}

void smooth_neighbours(int32_t *run, int64_t n, int32_t *buf) {
    const grafel_vector_passes &vec = grafel_vectors();
    int64_t held = 0;  // old values before the block, at buf[0 .. held)
    for (int64_t c = 0; c < n; c += kBlock) {
        const int64_t e = std::min(c + kBlock, n), lo = c - held, hi = std::min(e + 1, n);
        std::memcpy(buf + held, run + c, static_cast<size_t>(hi - c) * sizeof(int32_t));
        const int32_t *old = buf - lo;  // old[i] for i in [lo, hi)
        const int64_t mid = std::min(e, n - 1);
        int64_t i = c;
        if (i == 0) run[i++] = mean(int64_t{old[0]} + old[1], 2);
        if (i < mid) vec.smooth3(old + i, run + i, mid - i);
        i = std::max(i, mid);
        if (i < e) run[i] = mean(int64_t{old[i - 1]} + old[i], 2);
        // The old value before the next block, from this one's copy.
        buf[0] = buf[e - 1 - lo];
        held = 1;
    }
}

void smooth_wide(int32_t *run, int64_t n, int64_t w, char *work) {
    const grafel_vector_passes &vec = grafel_vectors();
    auto *sums = reinterpret_cast<int64_t *>(work);
    auto *ring = reinterpret_cast<int32_t *>(work + kBlock * sizeof(int64_t));
    const int64_t slots = ring_slots(n, w);
    // The means go in lanes while their count is small enough (vectors.h).
    const int64_t full = 2 * w + 1;
    constexpr int64_t kLanesUnder = int64_t{1} << 19;
    int64_t sum = 0;  // of the window of index i - 1, starting with that of -1
    for (int64_t j = 0; j < std::min(w, n); ++j) sum += run[j];
    int64_t slot = 0;  // i mod slots
    for (int64_t c = 0; c < n; c += kBlock) {
        const int64_t e = std::min(c + kBlock, n);
        // Stretches of the block where the window takes in a value, lets one go, or both,
        // and where the ring does not wrap.
        for (int64_t i = c; i < e;) {
            const bool takes = i + w < n, drops = i > w;
            int64_t end = e;
            if (takes) end = std::min(end, n - w);
            if (!drops) end = std::min(end, w + 1);
            if (slots > 0) end = std::min(end, i + (slots - slot));
            const int64_t len = end - i;
            sum = vec.window(takes ? run + i + w : nullptr, drops ? ring + slot : nullptr, sums + (i - c),
                             len, sum);
            // The ring keeps what a later window lets go of: index j, at j + w + 1 if that is
            // in the run.
            if (slots > 0) {
                const int64_t kept = std::clamp(n - w - 1 - i, int64_t{0}, len);
                std::memcpy(ring + slot, run + i, static_cast<size_t>(kept) * sizeof(int32_t));
                slot += len;
                if (slot == slots) slot = 0;
            }
            i = end;
        }
        // A window's ends follow its index but stop at the run's ends, at w on the left and
        // n - w - 1 on the right; between those marks the count grows, stays or falls by one
        // an index. Full windows lie at [w, n - w).
        for (int64_t k = c; k < e;) {
            const int64_t count = std::min(k + w + 1, n) - std::max(k - w, int64_t{0});
            const int64_t dc = (k < n - w - 1 ? 1 : 0) - (k >= w ? 1 : 0);
            int64_t end = e;
            for (int64_t mark : {w, n - w - 1})
                if (mark > k) end = std::min(end, mark);
            const int64_t last = count + dc * (end - 1 - k);
            if (std::max(count, last) >= kLanesUnder) {
                for (int64_t j = k; j < end; ++j) run[j] = mean(sums[j - c], count + dc * (j - k));
            } else if (dc == 0 && count == full) {
                vec.means(sums + (k - c), run + k, end - k, full);
            } else {
                vec.divide(sums + (k - c), run + k, end - k, count, dc);
            }
            k = end;
        }
    }
}

void smooth(int32_t *run, int64_t n, int64_t w, char *work) {
    // A window wider than the run takes in the whole run, as one of the run's length does.
    w = std::min(w, n);
    if (w == 1)
        smooth_neighbours(run, n, reinterpret_cast<int32_t *>(work));
    else
        smooth_wide(run, n, w, work);
}

}  // namespace

// [SECTION] the arithmetic

long grafel_op_workbytes(grafel_op op, int64_t n, const grafel_op_args &a) {
    return op == grafel_op::smooth && n > 1 && a.k > 0 ? smooth_bytes(n, a.k) : 0;
}

bool grafel_op_run(grafel_op op, int32_t *run, int64_t n, const grafel_op_args &a, const int32_t *old,
                   char *work) {
    if (n <= 1 && (op == grafel_op::reverse || op == grafel_op::rotate || op == grafel_op::ramp ||
                   op == grafel_op::smooth || op == grafel_op::sort || op == grafel_op::shuffle))
        return true;
    if (n <= 0) return true;
    switch (op) {
    case grafel_op::reverse: std::reverse(run, run + n); break;
    case grafel_op::rotate: rotate(run, n, a.k, old); break;
    case grafel_op::shift:
        if (a.k >= INT32_MIN && a.k <= INT32_MAX) {
            grafel_vectors().shift(run, n, static_cast<int32_t>(a.k));
        } else {
            int64_t d = tame(a.k);
            each(run, n, [d](int32_t v) { return clamp32(v + d); });
        }
        break;
    case grafel_op::scale: each(run, n, [f = a.f](int32_t v) { return scaled(v, f); }); break;
    case grafel_op::quantize: {
        int64_t step = tame(a.k < 0 ? -tame(a.k) : a.k);
        each(run, n, [step](int32_t v) { return quantized(v, step); });
        break;
    }
    case grafel_op::fill: std::fill(run, run + n, clamp32(tame(a.k))); break;
    case grafel_op::invert:
        if (a.issigned)
            each(run, n, [](int32_t v) { return clamp32(-int64_t{v}); });
        else
            each(run, n, [hi = a.hi](int32_t v) { return clamp32(hi - v); });
        break;
    case grafel_op::normalize: normalize(run, n, a); break;
    case grafel_op::randomize: each(run, n, [&a](int32_t) { return random_value(a); }); break;
    case grafel_op::ramp: ramp(run, n); break;
    case grafel_op::smooth: {
        if (a.k <= 0) break;
        ptr_guard own(work ? nullptr : sysmem_newptr(grafel_op_workbytes(op, n, a)));
        if (!work && !own) return false;
        smooth(run, n, a.k, work ? work : static_cast<char *>(own.get()));
        break;
    }
    case grafel_op::nudge: {
        int64_t d = tame(a.k), lo = a.lo, hi = a.hi;
        // On a grid of values (f its step), k multiples from the next one on that side.
        const int64_t s = a.f >= 1 && a.f < 4.0e9 ? static_cast<int64_t>(a.f) : 0;
        auto moved = [=](int64_t v) {
            if (s == 0) return v + d;
            int64_t q = v / s - (v % s < 0 ? 1 : 0);  // floor(v / s)
            if (d < 0 && q * s != v) ++q;              // ceil(v / s), going down
            return (q + d) * s;
        };
        // A value already past the range on the side it moves to stays where it is.
        each(run, n, [=](int32_t v) {
            if (d > 0 && v >= hi) return v;
            if (d < 0 && v <= lo) return v;
            return static_cast<int32_t>(std::clamp(moved(v), lo, hi));
        });
        break;
    }
    case grafel_op::sort:
        if (a.k == 1)
            std::sort(run, run + n, [](int32_t p, int32_t q) { return p > q; });
        else
            std::sort(run, run + n);
        break;
    case grafel_op::shuffle: shuffle(run, n, a.random); break;
    }
    return true;
}

bool grafel_op_changes(grafel_op op, const int32_t *run, int64_t n, const grafel_op_args &a) {
    if (n <= 0) return false;
    switch (op) {
    case grafel_op::reverse:
    case grafel_op::shuffle: return n >= 2;
    case grafel_op::sort:
        return a.k == 1 ? !std::is_sorted(run, run + n, [](int32_t p, int32_t q) { return p > q; })
                        : !std::is_sorted(run, run + n);
    case grafel_op::rotate: return n >= 2 && rotation(a.k, n) != 0;
    case grafel_op::ramp: return n >= 3;
    case grafel_op::smooth: return n >= 2 && a.k > 0;
    case grafel_op::shift: return a.k != 0;
    case grafel_op::nudge:
        // Values already at the end they are pushed to stay: no step, no bang.
        if (a.k > 0) return std::any_of(run, run + n, [&a](int32_t v) { return v < a.hi; });
        if (a.k < 0) return std::any_of(run, run + n, [&a](int32_t v) { return v > a.lo; });
        return false;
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
    const int64_t n = end - start;
    int32_t *run = d->values + start;
    if (!grafel_op_changes(op, run, n, a)) return false;
    // What the pass needs comes before the step is kept: without it, nothing changes.
    const long workbytes = grafel_op_workbytes(op, n, a);
    ptr_guard work(workbytes > 0 ? sysmem_newptr(workbytes) : nullptr);
    if (workbytes > 0 && !work) {
        object_error(self(x), "%s: out of memory; the table is unchanged", name);
        return false;
    }
    grafel_history_edit(x, merge ? grafel_edit::grow : grafel_edit::step, start, n, [&](const int32_t *old) {
        grafel_op_run(op, run, n, a, old, static_cast<char *>(work.get()));
        x->t.edited = 0;
        tabledata_notify_range(d, start, end);
        object_notify(&d->t_ob, g_words.editbang, nullptr);
        jbox_redraw(&x->j_box);
    });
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
    // Registered after all the view's other messages.
    {"sort", grafel_op::sort, arg::down, 0,
     "sort [down]: the run in ascending order (descending with down)"},
    {"shuffle", grafel_op::shuffle, arg::none, 0,
     "shuffle: the run's values in an order drawn from the random generator"},
};
// The messages the view had before sort and shuffle.
constexpr size_t kFirstMessages = 11;
static_assert(kMessages[kFirstMessages].op == grafel_op::sort);

bool is_number(const vn_atom *a) {
    long t = atom_gettype(a);
    return t == VN_ATOM_INT || t == VN_ATOM_FLOAT;
}

}  // namespace

std::span<const grafel_op_message> grafel_op_messages(bool later) {
    return later ? std::span(kMessages).subspan(kFirstMessages) : std::span(kMessages).first(kFirstMessages);
}

bool grafel_op_needsnone(const message &m) {
    return m.form == arg::none || m.form == arg::optional || m.form == arg::down;
}

namespace {
void register_ops(vn_class *c, std::span<const message> ms) {
    for (const message &m : ms) {
        const reg_message entry[] = {reg_message_of<grafel_operation>(m.name, m.synopsis)};
        reg_add_messages(c, entry);
    }
}
}  // namespace

void grafel_op_register(vn_class *c) { register_ops(c, grafel_op_messages(false)); }
void grafel_op_register_later(vn_class *c) { register_ops(c, grafel_op_messages(true)); }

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
    if (m->form == arg::down) {
        if (argc > 1 || (argc == 1 && (atom_gettype(argv) != VN_ATOM_SYM || atom_getsym(argv) != gensym("down")))) {
            object_error(self(x), "%s: takes no argument, or down", name);
            return;
        }
        int64_t start = 0, end = 0;
        grafel_op_span(x, &start, &end);
        grafel_operate(x, m->op, start, end, grafel_op_args_of(x, argc, 0.0), name);
        return;
    }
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
    if (!operate(x, grafel_op::nudge, start, end, grafel_op_args_of(x, by, double(x->snap)), "nudge", merge))
        return;
    x->nudge = grafel_nudgerun{key, d->changes, start, end - start};
}
