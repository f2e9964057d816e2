// io.cpp: proxy inlets, outlets, patch cords and depth-first delivery with a depth guard.
//
// Index of this file:
// [SECTION] Inlet and outlet records
// [SECTION] Delivery and the depth guard
// [SECTION] Inlets, outlets and cords, for the rest of the host
// [SECTION] Inlets and outlets (C interface)
#include "vorn/runtime/internal.h"

#include <algorithm>

namespace vorn {

// [SECTION] Inlet and outlet records

struct CordTo {
    vn_object *dst;
    long inlet;
};
struct OutletRec {
    vn_object ob;
    // For an outlet of one cord into inlet 0 of an object that takes a plain int: that object
    // and its int method, found while g_wiring was only_wiring (0: not found). Next to the
    // header, so that an output reads one line of memory.
    uint64_t only_wiring = 0;
    vn_object *only = nullptr;
    void (*only_fn)(vn_object *, vn_int) = nullptr;
    bool only_box = false;  // a box, which may hand its first inlet on at any time
    vn_object *owner;
    std::vector<CordTo> cords;  // in order of connection
    uint64_t edits = 0;         // cords added or cut so far
};
struct InletRec {
    vn_object ob;
    vn_object *owner;
    short number;          // the N of "inN"
    vn_symbol *selector;   // "inN"
};

namespace {

constexpr int kMaxDepth = 512;
// [SECTION] Delivery and the depth guard

// Set in g_depth when an output overflowed; until the outermost output returns, every output
// fails at once, so a loop that fans out ends with its one console error instead of running
// each level's other cords (work that doubles with each level). One word for both keeps the
// guard to one test on entry.
constexpr int kUnwinding = 1 << 30;
int g_depth = 0;  // outputs in progress, with kUnwinding
vn_class *g_outlet_class = nullptr;  // made with the first outlet

void cut_incoming(OutletRec *o, vn_object *dst) {
    ObjHost *h = host_of(dst);
    auto it = std::find(h->incoming.begin(), h->incoming.end(), o);
    if (it != h->incoming.end()) h->incoming.erase(it);
}

void outlet_free(vn_object *x) {
    auto *o = reinterpret_cast<OutletRec *>(x);
    for (auto &c : o->cords)
        if (object_is_live(c.dst)) cut_incoming(o, c.dst);
    if (ObjHost *h = object_is_live(o->owner) ? host_of(o->owner) : nullptr) {
        auto &v = h->outlets;
        v.erase(std::remove(v.begin(), v.end(), o), v.end());
    }
    o->~OutletRec();
}

void inlet_free(vn_object *x) {
    auto *in = reinterpret_cast<InletRec *>(x);
    if (ObjHost *h = object_is_live(in->owner) ? host_of(in->owner) : nullptr) {
        auto &v = h->inlets;
        v.erase(std::remove(v.begin(), v.end(), in), v.end());
    }
    in->~InletRec();
}

vn_class *outlet_class() {
    if (!g_outlet_class) g_outlet_class = host_class("outlet", outlet_free, sizeof(OutletRec));
    return g_outlet_class;
}
vn_class *inlet_class() {
    static vn_class *c = host_class("inlet", inlet_free, sizeof(InletRec));
    return c;
}

OutletRec *outlet_at(vn_object *x, long n) {
    ObjHost *h = object_is_live(x) ? host_of(x) : nullptr;
    if (!h || n < 0 || (size_t)n >= h->outlets.size()) return nullptr;
    return h->outlets[(size_t)n];
}

bool inlet_exists(vn_object *x, long n) {
    if (n == 0) return true;
    ObjHost *h = host_of(x);
    return std::any_of(h->inlets.begin(), h->inlets.end(), [&](InletRec *i) { return i->number == n; });
}

vn_outlet *make_outlet(vn_object *x) {
    if (!object_is_live(x)) return nullptr;
    auto *o = host_new<OutletRec>(outlet_class());
    if (!o) return nullptr;
    o->owner = x;
    auto &v = host_of(x)->outlets;
    v.insert(v.begin(), o);  // each new outlet lies to the left of the older ones
    return &o->ob;
}

// The index of the cord after (dst, inlet), which stood at i before its delivery, once the
// cords have changed meanwhile. When the receiver cut it (or freed itself), the cords behind
// it moved up one: the next one now stands at i.
size_t next_cord(const std::vector<CordTo> &cords, size_t i, vn_object *dst, long inlet) {
    if (i < cords.size() && cords[i].dst == dst && cords[i].inlet == inlet) return i + 1;
    for (size_t k = std::min(i, cords.size()); k-- > 0;)
        if (cords[k].dst == dst && cords[k].inlet == inlet) return k + 1;  // earlier ones cut
    return i;
}

__attribute__((noinline, cold)) void *overflow(OutletRec *o) {
    if (!(g_depth & kUnwinding)) {
        g_depth |= kUnwinding;
        console_line(Level::error, o->owner, "stack overflow");
    }
    return nullptr;
}

// Calls deliver(cord) for each cord in order, with the depth guard. Answers the
// outlet, or null when this output or one nested in it overflowed.
template <class F>
inline void *emit(vn_outlet *out, F deliver) {
    if (!object_is_live(out) || out->o_class != g_outlet_class) return nullptr;
    auto *o = reinterpret_cast<OutletRec *>(out);
    if (g_depth >= kMaxDepth) return overflow(o);
    ++g_depth;
    // By index: a cord cut during delivery shortens the list under us without harm. Freeing
    // drops the cords to the freed object, so every cord left leads to a live object; the
    // outlet itself needs checking only when something was freed meanwhile.
    for (size_t i = 0; i < o->cords.size();) {
        CordTo c = o->cords[i];
        uint64_t frees = object_free_count(), edits = o->edits;
        deliver(c);
        if (g_depth & kUnwinding) break;
        if (object_free_count() != frees && !object_is_live(out)) break;
        i = o->edits == edits ? i + 1 : next_cord(o->cords, i, c.dst, c.inlet);
    }
    int d = --g_depth;
    if (!(d & kUnwinding)) return out;
    if (d == kUnwinding) g_depth = 0;  // the outermost output: the patcher works again
    return nullptr;
}

// What receives at inlet 0 of a live object: a box hands its first inlet to the object it
// names (usually itself).
inline bool delegates_first_inlet(vn_box *b) { return b->b_firstin && b->b_firstin != &b->b_ob; }
inline vn_object *first_inlet(vn_object *x) {
    auto *b = reinterpret_cast<vn_box *>(x);
    return x->o_class->box && delegates_first_inlet(b) && object_is_live(b->b_firstin) ? b->b_firstin : x;
}

// An int by the general way: conversions, proxy inlets and the console's refusals.
__attribute__((noinline)) void send_int(vn_object *dst, long inlet, vn_int n) {
    vn_atom a;
    a.a_type = VN_ATOM_INT;
    a.a_w.w_long = n;
    send_live(dst, inlet, syms().s_int, 1, &a);
}

// An int through every cord of an outlet, each by the fastest way its receiver takes. An
// outlet of one cord into an object that takes a plain int keeps that object for the next
// output.
__attribute__((noinline)) void *outlet_int_cords(vn_outlet *out, vn_int n) {
    if (object_is_live(out) && out->o_class == g_outlet_class) {
        auto *o = reinterpret_cast<OutletRec *>(out);
        vn_object *x = o->cords.size() == 1 && o->cords[0].inlet == 0 ? o->cords[0].dst : nullptr;
        bool box = x && x->o_class->box;
        if (x && x->o_class->methods.int_fn && !(box && delegates_first_inlet(reinterpret_cast<vn_box *>(x)))) {
            o->only = x;
            o->only_fn = x->o_class->methods.int_fn;
            o->only_box = box;
            o->only_wiring = g_wiring;
        }
    }
    return emit(out, [n](const CordTo &c) {
        if (c.inlet == 0) {
            vn_object *x = first_inlet(c.dst);
            if (auto fn = x->o_class->methods.int_fn) return fn(x, n);
        }
        send_int(c.dst, c.inlet, n);
    });
}

}  // namespace

// [SECTION] Inlets, outlets and cords, for the rest of the host

void io_forget(vn_object *x) {
    ObjHost *h = host_of(x);
    while (!h->incoming.empty()) {
        OutletRec *o = h->incoming.back();
        h->incoming.pop_back();
        auto &cv = o->cords;
        auto it = std::find_if(cv.begin(), cv.end(), [&](const CordTo &c) { return c.dst == x; });
        if (it != cv.end()) cv.erase(it), ++o->edits, ++g_wiring;
    }
    while (!h->outlets.empty()) object_free(&h->outlets.back()->ob);
    while (!h->inlets.empty()) object_free(&h->inlets.back()->ob);
}

long object_inlet_count(vn_object *x) {
    return object_is_live(x) ? 1 + (long)host_of(x)->inlets.size() : 0;
}

long object_outlet_count(vn_object *x) {
    return object_is_live(x) ? (long)host_of(x)->outlets.size() : 0;
}

namespace {
__attribute__((noinline)) vn_err object_send_any(vn_object *x, long inlet, vn_symbol *sel, long argc,
                                                  vn_atom *argv) {
    if (!object_is_live(x)) return VN_ERR_INVALID_PTR;
    if (inlet == 0) {
        vn_object *to = first_inlet(x);
        if (dispatch_int_fast(to, sel, argc, argv)) return VN_ERR_NONE;
        return dispatch_live(to, sel, argc, argv);
    }
    return send_live(x, inlet, sel, argc, argv);
}
}  // namespace

vn_err object_send(vn_object *x, long inlet, vn_symbol *sel, long argc, vn_atom *argv) {
    // The commonest message, an int to inlet 0 of an object checked a moment ago that takes
    // a plain int, is called here; anything else goes the whole way. The tests are joined
    // without branching where none guards a read, so that the way through is straight.
    const LiveSlot &slot = g_live_cache[((uintptr_t)x >> 4) & (kLiveSlots - 1)];
    if (!((inlet == 0) & (slot.p == x) & (slot.frees == g_frees) & (sel == g_sym_int) & (argc >= 1) &
          (argv != nullptr))) [[unlikely]]
        return object_send_any(x, inlet, sel, argc, argv);
    auto fn = x->o_class->methods.int_fn;
    if (!fn | (argv[0].a_type != VN_ATOM_INT)) [[unlikely]]
        return object_send_any(x, inlet, sel, argc, argv);
    if (x->o_class->box) [[unlikely]]
        if (delegates_first_inlet(reinterpret_cast<vn_box *>(x))) return object_send_any(x, inlet, sel, argc, argv);
    fn(x, argv[0].a_w.w_long);
    return VN_ERR_NONE;
}

vn_err send_live(vn_object *x, long inlet, vn_symbol *sel, long argc, vn_atom *argv) {
    vn_common_symbols &cs = syms();
    if (!sel) sel = cs.s_nothing;
    if (inlet == 0) return dispatch_live(first_inlet(x), sel, argc, argv);
    ObjHost *h = host_of(x);
    InletRec *in = nullptr;
    for (InletRec *i : h->inlets)
        if (i->number == inlet) in = i;
    if (!in) {
        console_line(Level::error, x, "no inlet %ld", inlet);
        return VN_ERR_BAD_ARG;
    }
    bool number = argc >= 1 && argv && (argv[0].a_type == VN_ATOM_INT || argv[0].a_type == VN_ATOM_FLOAT);
    if (number && (sel == cs.s_int || sel == cs.s_float || (sel == cs.s_list && argc == 1))) {
        vn_atom a;
        atom_setlong(&a, atom_getlong(&argv[0]));  // floats are truncated first
        return dispatch_live(x, in->selector, 1, &a);
    }
    console_line(Level::error, x, "inlet %ld: doesn't understand \"%s\"", inlet, sel->s_name);
    return VN_ERR_NOT_FOUND;
}

vn_err connect(vn_object *src, long outlet, vn_object *dst, long inlet) {
    OutletRec *o = outlet_at(src, outlet);
    if (!o || !object_is_live(dst)) return VN_ERR_BAD_ARG;
    if (!inlet_exists(dst, inlet)) return VN_ERR_BAD_ARG;
    for (auto &c : o->cords)
        if (c.dst == dst && c.inlet == inlet) return VN_ERR_DUPLICATE;
    o->cords.push_back({dst, inlet});
    ++o->edits, ++g_wiring;
    host_of(dst)->incoming.push_back(o);
    return VN_ERR_NONE;
}

vn_err disconnect(vn_object *src, long outlet, vn_object *dst, long inlet) {
    OutletRec *o = outlet_at(src, outlet);
    if (!o || !object_is_live(dst)) return VN_ERR_BAD_ARG;
    auto it = std::find_if(o->cords.begin(), o->cords.end(),
                           [&](const CordTo &c) { return c.dst == dst && c.inlet == inlet; });
    if (it == o->cords.end()) return VN_ERR_NOT_FOUND;
    o->cords.erase(it);
    ++o->edits, ++g_wiring;
    cut_incoming(o, dst);
    return VN_ERR_NONE;
}

std::vector<Cord> object_cords(vn_object *src) {
    std::vector<Cord> out;
    ObjHost *h = object_is_live(src) ? host_of(src) : nullptr;
    if (!h) return out;
    for (size_t n = 0; n < h->outlets.size(); ++n)
        for (auto &c : h->outlets[n]->cords) out.push_back({src, (long)n, c.dst, c.inlet});
    return out;
}

long box_redraw_count(vn_object *b) {
    ObjHost *h = object_is_live(b) ? host_of(b) : nullptr;
    if (!h) return 0;
    long n = h->redraws;
    h->redraws = 0;
    return n;
}

namespace {
uint64_t g_redraw_serial = 0;
}  // namespace

bool box_take_unpainted(vn_object *b) {
    ObjHost *h = object_is_live(b) ? host_of(b) : nullptr;
    if (!h || !h->unpainted) return false;
    h->unpainted = false;
    return true;
}

uint64_t redraw_serial() { return g_redraw_serial; }

}  // namespace vorn

using namespace vorn;

extern "C" {

// [SECTION] Inlets and outlets (C interface)

VN_EXPORT vn_inlet *intin(vn_object *x, short n) {
    if (!object_is_live(x) || n < 1 || n > 9) return nullptr;
    ObjHost *h = host_of(x);
    for (InletRec *i : h->inlets)
        if (i->number == n) return &i->ob;
    auto *in = host_new<InletRec>(inlet_class());
    if (!in) return nullptr;
    char name[4] = {'i', 'n', (char)('0' + n), 0};
    in->owner = x;
    in->number = n;
    in->selector = gensym(name);
    h->inlets.push_back(in);
    return &in->ob;
}

VN_EXPORT vn_outlet *bangout(vn_object *x) { return make_outlet(x); }
VN_EXPORT vn_outlet *intout(vn_object *x) { return make_outlet(x); }
VN_EXPORT vn_outlet *floatout(vn_object *x) { return make_outlet(x); }
VN_EXPORT vn_outlet *listout(vn_object *x) { return make_outlet(x); }
VN_EXPORT vn_outlet *outlet_new(vn_object *x, const char *type) {
    (void)type;
    return make_outlet(x);
}

VN_EXPORT void *outlet_bang(vn_outlet *o) {
    return emit(o, [](const CordTo &c) { send_live(c.dst, c.inlet, syms().s_bang, 0, nullptr); });
}

VN_EXPORT void *outlet_int(vn_outlet *out, vn_int n) {
    // Most outlets feed one object that takes a plain int, found at the last output and checked
    // a moment ago; no cord, method or object has changed since when g_wiring has not. That
    // delivery runs here with the same guards; anything else goes the whole way.
    auto *o = reinterpret_cast<OutletRec *>(out);
    int d = g_depth;
    const LiveSlot &slot = g_live_cache[((uintptr_t)out >> 4) & (kLiveSlots - 1)];
    if (!((slot.p == out) & (slot.frees == g_frees) & (d < kMaxDepth))) [[unlikely]]
        return outlet_int_cords(out, n);
    // The class first: only an outlet's record may be read past its header.
    if (out->o_class != g_outlet_class || o->only_wiring != g_wiring) [[unlikely]]
        return outlet_int_cords(out, n);
    if (o->only_box) [[unlikely]]
        if (delegates_first_inlet(reinterpret_cast<vn_box *>(o->only))) return outlet_int_cords(out, n);
    g_depth = d + 1;
    o->only_fn(o->only, n);
    // Every output nested in this one restored the depth it found, unless one overflowed;
    // writing back the depth known here spares reading it twice.
    if (!(g_depth & kUnwinding)) [[likely]]
        return g_depth = d, out;
    g_depth = d == 0 ? 0 : d | kUnwinding;  // the outermost output: the patcher works again
    return nullptr;
}

VN_EXPORT void *outlet_float(vn_outlet *o, double f) {
    return emit(o, [f](const CordTo &c) {
        vn_atom a;
        atom_setfloat(&a, f);
        send_live(c.dst, c.inlet, syms().s_float, 1, &a);
    });
}

VN_EXPORT void *outlet_list(vn_outlet *o, vn_symbol *s, short argc, vn_atom *argv) {
    (void)s;  // a list's selector is always "list"
    if (argc < 0 || (argc > 0 && !argv)) return nullptr;
    return emit(o, [&](const CordTo &c) { send_live(c.dst, c.inlet, syms().s_list, argc, argv); });
}

VN_EXPORT void *outlet_anything(vn_outlet *o, vn_symbol *s, short argc, vn_atom *argv) {
    if (argc < 0 || (argc > 0 && !argv)) return nullptr;
    vn_symbol *sel = s ? s : syms().s_nothing;
    return emit(o, [&](const CordTo &c) { send_live(c.dst, c.inlet, sel, argc, argv); });
}

VN_EXPORT void jbox_redraw(vn_box *b) {
    if (!object_is_live(b)) return;
    ObjHost *h = host_of(&b->b_ob);
    ++h->redraws;
    h->unpainted = true;
    ++g_redraw_serial;
}

}  // extern "C"
