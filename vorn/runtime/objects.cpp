// objects.cpp: object life (alloc, creation, free), extension entries, names, creation scopes.
#include "vorn/runtime/internal.h"

#include <cstdlib>

namespace vorn {
namespace {

// The live objects: a set of addresses kept open (one array, probed in order), since every
// check of an object not in the small cache looks here, and patchers hold hundreds of
// thousands of objects. A freed place keeps a mark so that probes run on past it.
class LiveSet {
  public:
    // The probe loop ends only at a match or an empty slot, so it depends on insert keeping at
    // least a quarter of the slots empty. Null and the mark are refused first, since both occur as
    // slot contents and would otherwise match.
    bool has(const void *p) const {
        if (slots_.empty() || p == nullptr || p == kGone) return false;
        for (size_t i = at(p);; i = (i + 1) & mask_) {
            if (slots_[i] == p) return true;
            if (slots_[i] == nullptr) return false;
        }
    }
    // Does not look for a duplicate: an address inserted twice would fill two slots, and erase
    // would clear just one. object_alloc passes only newly allocated blocks, which cannot be in
    // the set yet.
    void insert(const void *p) {
        if ((count_ + gone_ + 1) * 4 > slots_.size() * 3) regrow();
        size_t i = at(p);
        while (slots_[i] != nullptr && slots_[i] != kGone) i = (i + 1) & mask_;
        // A reused mark moves from gone_ to count_, so the number of filled slots stays the same.
        if (slots_[i] == kGone) --gone_;
        slots_[i] = p;
        ++count_;
    }
    void erase(const void *p) {
        if (!has(p)) return;
        size_t i = at(p);
        while (slots_[i] != p) i = (i + 1) & mask_;
        // Emptying the slot instead would end the probe for an address stored further along, and
        // has() would then report a live object as dead.
        slots_[i] = kGone;
        --count_, ++gone_;
    }
    size_t size() const { return count_; }

  private:
    static inline const void *const kGone = reinterpret_cast<const void *>(uintptr_t{1});
    // The low four bits are dropped because they hardly vary between heap blocks; the
    // multiplication spreads the rest, and the mask works only while the slot count is a power of
    // two.
    size_t at(const void *p) const {
        return (size_t)(((uintptr_t)p >> 4) * 0x9E3779B97F4A7C15ull >> 20) & mask_;
    }
    // Twice the room when it is mostly live objects; the same room, without the marks, when
    // it is mostly marks.
    void regrow() {
        // With 1024 slots, the insert that finds 768 filled comes here. If 300 are live, 600 >=
        // 512 and the array doubles to 2048; if 200 are live, 400 < 512 and it stays at 1024,
        // shedding 568 marks.
        size_t n = slots_.empty() ? 1024 : count_ * 2 >= slots_.size() / 2 ? slots_.size() * 2 : slots_.size();
        std::vector<const void *> old(n, nullptr);
        old.swap(slots_);
        mask_ = n - 1;
        // The insert calls below count the survivors again, and cannot regrow in turn because the
        // new array is well under three quarters full.
        count_ = gone_ = 0;
        for (const void *p : old)
            if (p != nullptr && p != kGone) insert(p);
    }
    std::vector<const void *> slots_;
    size_t mask_ = 0, count_ = 0, gone_ = 0;
};

// Built on first use and not destroyed, so the set can still be used while other statics are being
// set up or torn down.
LiveSet &live() {
    static auto *s = new LiveSet;
    return *s;
}
uint64_t g_serial = 0;
CreationScope *g_scope = nullptr;

}  // namespace

LiveSlot g_live_cache[kLiveSlots];
uint64_t g_frees = 1;  // never 0, the count in an empty cache slot
uint64_t g_wiring = 1;

bool object_is_live_slow(const void *x) {
    if (!live().has(x)) return false;
    // Only a positive answer is cached. A "not live" answer could turn wrong at the next
    // object_alloc, which reuses addresses without changing g_frees.
    g_live_cache[((uintptr_t)x >> 4) & (kLiveSlots - 1)] = {x, g_frees};
    return true;
}

long object_live_count() { return (long)live().size(); }
bool object_alive(const void *x) { return object_is_live(x); }

void object_set_scriptname(vn_object *x, const std::string &name) {
    if (ObjHost *h = object_is_live(x) ? host_of(x) : nullptr) h->scriptname = name;
}

std::string object_scriptname(vn_object *x) {
    ObjHost *h = object_is_live(x) ? host_of(x) : nullptr;
    return h ? h->scriptname : std::string();
}

std::string object_display_name(vn_object *x) {
    if (!object_is_live(x)) return {};
    ObjHost *h = host_of(x);
    if (!h->scriptname.empty()) return h->scriptname;
    vn_object *box = nullptr;
    // The box found here may have been freed since it was stored; object_scriptname checks that it
    // is live and gives an empty name if not, so the class name is used.
    if (object_obex_lookup(x, syms().s_obex_box, &box) == VN_ERR_NONE && box && box != x) {
        std::string n = object_scriptname(box);
        if (!n.empty()) return n;
    }
    return x->o_class && x->o_class->name ? x->o_class->name->s_name : "";
}

// Storing null keeps the entry but makes object_obex_lookup answer VN_ERR_NOT_FOUND, as if the key
// were absent.
void object_obex_store(vn_object *x, vn_symbol *key, vn_object *value) {
    ObjHost *h = object_is_live(x) ? host_of(x) : nullptr;
    if (!h || !key) return;
    for (auto &e : h->obex)
        if (e.first == key) {
            e.second = value;
            return;
        }
    h->obex.emplace_back(key, value);
}

// Scopes nest through prev_ and must end in reverse order, since the destructor puts back the
// scope that was current at construction.
CreationScope::CreationScope(vn_class *cls, vn_object *box, vn_object *patcher, const std::string &scriptname)
    : prev_(g_scope), cls_(cls), box_(box), patcher_(patcher), name_(scriptname) {
    g_scope = this;
}

CreationScope::~CreationScope() { g_scope = static_cast<CreationScope *>(prev_); }

vn_object *CreationScope::created() const { return created_; }

// The first object that fits claims the innermost scope, and created_ then closes it to later
// ones. Internal classes and, when cls_ is set, other classes are passed over, so helpers that a
// creator allocates before its own object do not take the box and name. Outer scopes are not
// tried.
void take_creation_scope(vn_object *x) {
    CreationScope *s = g_scope;
    if (!s || s->created_ || !x || !x->o_class || x->o_class->internal) return;
    if (s->cls_ && s->cls_ != x->o_class) return;
    s->created_ = x;
    if (s->box_) object_obex_store(x, syms().s_obex_box, s->box_);
    if (s->patcher_) object_obex_store(x, syms().s_obex_patcher, s->patcher_);
    if (!s->name_.empty()) object_set_scriptname(x, s->name_);
}

}  // namespace vorn

using namespace vorn;

namespace {

vn_object *create(vn_class *c, vn_symbol *s, long argc, vn_atom *argv) {
    if (!c || !c->creator) return nullptr;
    if (argc < 0 || (argc > 0 && !argv)) return nullptr;
    auto fn = reinterpret_cast<vn_creator>(c->creator);
    return static_cast<vn_object *>(fn(s, argc, argv));
}

}  // namespace

extern "C" {

VN_EXPORT vn_object *object_alloc(vn_class *c) {
    if (!c || c->size < (long)sizeof(vn_object)) return nullptr;
    // Counts as an allocation attempt for mem_fail_nth, though the object's bytes are not added to
    // the live byte total.
    if (!mem_take()) return nullptr;
    auto *x = static_cast<vn_object *>(std::calloc(1, (size_t)c->size));
    if (!x) return nullptr;
    ObjHost *h = new ObjHost;
    h->serial = ++g_serial;
    x->o_class = c;
    x->o_host = h;
    // Must come before take_creation_scope, whose stores ignore an object that is not in the live
    // set.
    live().insert(x);
    take_creation_scope(x);
    return x;
}

// The order matters: the freer and the notified clients run while x is still live and registered
// with its attachments intact. Only then are its links dropped, and its address leaves the live
// set before the memory goes back.
VN_EXPORT vn_err object_free(void *p) {
    auto *x = static_cast<vn_object *>(p);
    if (!object_is_live(x)) return VN_ERR_INVALID_PTR;
    ObjHost *h = host_of(x);
    if (h->freeing) return VN_ERR_NONE;  // a freer freeing its own object again
    h->freeing = true;
    if (x->o_class->freer) x->o_class->freer(x);
    object_notify(x, syms().s_free, nullptr);
    registry_forget(x);
    io_forget(x);
    sched_forget(x);
    live().erase(x);
    // Outdates every cached entry at once; without it, a cached entry could still vouch for the
    // freed address.
    ++g_frees;
    delete h;
    std::free(x);
    return VN_ERR_NONE;
}

VN_EXPORT void freeobject(vn_object *x) { object_free(x); }

VN_EXPORT vn_object *object_new_imp(vn_symbol *name_space, vn_symbol *classname, vn_symbol *s,
                                    long argc, vn_atom *argv) {
    return create(class_findbyname(name_space, classname), s, argc, argv);
}

VN_EXPORT vn_object *object_new_typed(vn_symbol *name_space, vn_symbol *classname, long argc,
                                      vn_atom *argv) {
    vn_class *c = class_findbyname(name_space, classname);
    if (!c) return nullptr;
    // create calls the creator with a symbol, a count and an atom array, so only a class declared
    // with that form is accepted here.
    if (c->creator_form != VN_ARG_GIMME) {
        console_error("%s: cannot be made from typed arguments", c->name->s_name);
        return nullptr;
    }
    return create(c, c->name, argc, argv);
}

VN_EXPORT vn_class *object_class(vn_object *x) { return x ? x->o_class : nullptr; }

VN_EXPORT vn_symbol *object_classname(vn_object *x) {
    return x && x->o_class ? x->o_class->name : syms().s_nothing;
}

VN_EXPORT vn_err object_obex_lookup(vn_object *x, vn_symbol *key, vn_object **out) {
    // Cleared first, so the caller reads null after any failure, a dead x included.
    if (out) *out = nullptr;
    ObjHost *h = object_is_live(x) ? host_of(x) : nullptr;
    if (!h) return VN_ERR_INVALID_PTR;
    for (auto &e : h->obex)
        if (e.first == key) {
            if (out) *out = e.second;
            return e.second ? VN_ERR_NONE : VN_ERR_NOT_FOUND;
        }
    return VN_ERR_NOT_FOUND;
}

}  // extern "C"
