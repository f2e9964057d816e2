// sched.cpp: clocks on virtual time, deferred calls, and the event context.
#include "vorn/runtime/internal.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <limits>
#include <set>

namespace vorn {
namespace {

// Runs timed and deferred callbacks from one loop, on a clock that is either virtual or tied to
// the wall. Arming puts a clock in an ordered set by due time; deferring copies a call into a
// first-in, first-out queue. advance() empties the queue, then fires due clocks one by one,
// emptying the queue again after each. Scopes on the stack link themselves into chains that record
// the acting object and event context, so they must end in reverse order.
struct ClockRec {
    // Must stay the first member: vn_object and ClockRec pointers are cast to each other.
    vn_object ob;
    vn_object *owner;
    vn_clock_fn fn;
    bool armed;
    double when;
    uint64_t seq;  // order of arming, for clocks due at the same time
};

struct Deferred {
    vn_object *x;
    vn_defer_fn fn;
    vn_symbol *s;
    std::vector<vn_atom> atoms;
};

using Key = std::pair<std::pair<double, uint64_t>, ClockRec *>;
std::set<Key> &pending() {
    static auto *s = new std::set<Key>;
    return *s;
}
std::deque<Deferred> &queue() {
    static auto *q = new std::deque<Deferred>;
    return *q;
}
std::unordered_set<ClockRec *> &clocks() {
    static auto *s = new std::unordered_set<ClockRec *>;
    return *s;
}

double g_now = 0;           // virtual time
bool g_realtime = false;
double g_wall_offset = 0;   // now() = wall + offset while real time runs
uint64_t g_seq = 0;
vn_eventcontext *g_context = nullptr;

double wall_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void unset(ClockRec *c) {
    if (!c->armed) return;
    // The set finds the entry by when and seq, so both must still hold the values it was armed
    // with.
    pending().erase({{c->when, c->seq}, c});
    c->armed = false;
}

void arm(ClockRec *c, double ms) {
    unset(c);
    if (!(ms > 0)) ms = 0;  // negative and NaN delays count as 0
    c->when = now() + ms;
    c->seq = ++g_seq;
    c->armed = true;
    pending().insert({{c->when, c->seq}, c});
}

void clock_free(vn_object *x) {
    auto *c = reinterpret_cast<ClockRec *>(x);
    unset(c);
    clocks().erase(c);
    c->~ClockRec();
}

vn_class *clock_class() {
    static vn_class *c = host_class("clock", clock_free, sizeof(ClockRec));
    return c;
}

ClockRec *as_clock(vn_clock *c) {
    // Liveness is tested first, so o_class is not read from a freed object.
    return object_is_live(c) && c->o_class == clock_class() ? reinterpret_cast<ClockRec *>(c) : nullptr;
}

void enqueue(vn_object *x, vn_defer_fn fn, vn_symbol *s, short argc, vn_atom *argv) {
    if (!fn) return;
    Deferred d{x, fn, s, {}};
    // The atoms are copied because the caller's array may be gone when the call runs.
    if (argc > 0 && argv) d.atoms.assign(argv, argv + argc);
    queue().push_back(std::move(d));
}

}  // namespace

void sched_forget(vn_object *x) {
    auto &q = queue();
    for (auto it = q.begin(); it != q.end();) it = it->x == x ? q.erase(it) : it + 1;
    // A clock left armed for a freed owner would call into freed memory; it stays, unset.
    for (ClockRec *c : clocks())
        if (c->owner == x) unset(c);
}

namespace {
ActingScope *g_acting = nullptr;
}  // namespace

ActingScope::ActingScope(vn_object *obj) : x(obj), outer(g_acting) { g_acting = this; }
ActingScope::~ActingScope() { g_acting = outer; }
const ActingScope *acting_innermost() { return g_acting; }
vn_object *acting_object() { return g_acting && object_is_live(g_acting->x) ? g_acting->x : nullptr; }

void run_deferred() {
    auto &q = queue();
    while (!q.empty()) {
        // Taken off the queue before the call, since the function may queue more calls or have
        // sched_forget() erase entries.
        Deferred d = std::move(q.front());
        q.pop_front();
        ActingScope acting(d.x);
        vn_atom *argv = d.atoms.empty() ? nullptr : d.atoms.data();
        DeliveryScope delivering(Delivered::deferred, d.x, d.s, (long)d.atoms.size(), argv, d.fn);
        d.fn(d.x, d.s, (long)d.atoms.size(), argv);
    }
}

void advance(double ms) {
    if (!(ms > 0)) ms = 0;
    double target = now() + ms;
    run_deferred();
    auto &p = pending();
    while (!p.empty() && p.begin()->first.first <= target) {
        ClockRec *c = p.begin()->second;
        p.erase(p.begin());
        // Disarmed before the call, so the callback can arm the same clock again.
        c->armed = false;
        // Time stops at each due moment, so delays set in the callback count from there. From 0,
        // advance(35) with a clock that rearms itself for 10 fires at 10, 20 and 30, and ends at
        // 35 with the next due at 40.
        if (!g_realtime) g_now = c->when;
        {
            ActingScope acting(c->owner);
            c->fn(c->owner);
        }
        run_deferred();
    }
    // Only what the wall has not already covered is added: if 30 ms of a 100 ms advance passed in
    // callbacks, the offset grows by 70.
    if (g_realtime) g_wall_offset += std::max(0.0, target - now());
    else g_now = target;
}

double now() { return g_realtime ? wall_ms() + g_wall_offset : g_now; }

double next_due() {
    if (!queue().empty()) return 0;
    if (pending().empty()) return std::numeric_limits<double>::infinity();
    return std::max(0.0, pending().begin()->first.first - now());
}

bool has_pending() { return !queue().empty() || !pending().empty(); }

void set_realtime(bool on) {
    if (on == g_realtime) return;
    double t = now();
    g_realtime = on;
    // Keeps now() continuous, so armed clocks keep their remaining delay: at virtual 500 and wall
    // 12000 the offset becomes -11500.
    if (on) g_wall_offset = t - wall_ms();
    else g_now = t;
}

EventContextScope::EventContextScope(int32_t kind, int32_t code) : rec_{kind, code, g_context} {
    g_context = &rec_;
}
EventContextScope::~EventContextScope() { g_context = rec_.next; }

}  // namespace vorn

using namespace vorn;

extern "C" {

VN_EXPORT vn_clock *clock_new(vn_object *owner, vn_clock_fn fn) {
    if (!fn) return nullptr;
    auto *c = host_new<ClockRec>(clock_class());
    if (!c) return nullptr;
    c->owner = owner;
    c->fn = fn;
    clocks().insert(c);
    return &c->ob;
}

VN_EXPORT void clock_delay(vn_clock *c, long ms) {
    if (ClockRec *k = as_clock(c)) arm(k, (double)ms);
}
VN_EXPORT void clock_fdelay(vn_clock *c, double ms) {
    if (ClockRec *k = as_clock(c)) arm(k, ms);
}
VN_EXPORT void clock_unset(vn_clock *c) {
    if (ClockRec *k = as_clock(c)) unset(k);
}

VN_EXPORT double gettime(void) { return now(); }

VN_EXPORT void defer(vn_object *x, vn_defer_fn fn, vn_symbol *s, short argc, vn_atom *argv) {
    enqueue(x, fn, s, argc, argv);
}
VN_EXPORT void defer_low(vn_object *x, vn_defer_fn fn, vn_symbol *s, short argc, vn_atom *argv) {
    enqueue(x, fn, s, argc, argv);
}

VN_EXPORT vn_eventcontext *eventcontext_get(void) { return g_context; }

}  // extern "C"
