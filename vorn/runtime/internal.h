// internal.h: the runtime's own records, shared by the files of vorn/runtime and vorn/files.
// Nothing here is seen by modules.
#pragma once

#include "vorn/runtime/runtime.h"

#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vorn {

// [SECTION] Memory (memory.cpp)
// Counts one allocation attempt; false when failure injection says this one fails.
bool mem_take();

// [SECTION] Console (console.cpp)
void console_vline(Level level, vn_object *x, const char *fmt, va_list ap);
void console_line(Level level, vn_object *x, const char *fmt, ...) VN_PRINTF(3, 4);

// [SECTION] Symbols (symtable.cpp)
extern vn_common_symbols *g_syms __attribute__((visibility("hidden")));  // set by the first syms()
vn_common_symbols &syms_make();
inline vn_common_symbols &syms() { return g_syms ? *g_syms : syms_make(); }
// "int" once the common symbols are made, null before: no selector matches it then.
extern vn_symbol *g_sym_int __attribute__((visibility("hidden")));
bool is_symbol(const void *p);  // p is a symbol that gensym handed out

// [SECTION] Methods
enum class Kind : uint8_t { none, longs, flt, sym, gimme, cant };
struct Method {
    vn_symbol *sel = nullptr;
    vn_method fn = nullptr;
    Kind kind = Kind::none;
    uint8_t nlongs = 0;      // for Kind::longs, 1 to 4
    std::vector<int> forms;  // as registered
    vn_object *mobj = nullptr;  // the method object in the class registry
};

// Open-addressing map from selector pointer to method index: cheap, no allocation on lookup.
struct MethodTable {
    std::vector<int32_t> slots;  // -1 empty, else index into methods
    std::vector<Method> methods;  // in registration order
    // The "int" method when it takes exactly one integer: the commonest delivery calls it
    // without the lookup. Kept by add().
    void (*int_fn)(vn_object *, vn_int) = nullptr;
    const Method *find(const vn_symbol *s) const {
        if (slots.empty()) return nullptr;
        size_t mask = slots.size() - 1;
        for (size_t i = hash(s) & mask;; i = (i + 1) & mask) {
            int32_t k = slots[i];
            if (k < 0) return nullptr;
            if (methods[(size_t)k].sel == s) return &methods[(size_t)k];
        }
    }
    Method *find_mut(const vn_symbol *s) { return const_cast<Method *>(find(s)); }
    void add(Method m);
    static size_t hash(const vn_symbol *s) {
        return (size_t)(((uintptr_t)s >> 4) * 0x9E3779B97F4A7C15ull);
    }
  private:
    void rehash(size_t cap);
};

// [SECTION] Attributes
struct Prop {
    vn_symbol *name;
    std::vector<vn_atom> atoms;
};
void props_set(std::vector<Prop> &props, vn_symbol *name, std::vector<vn_atom> atoms);
// The field of a field attribute of x, for setters of the host's own (colours): null unless
// attr is an attribute of that type whose `elements` elements lie inside x's record. An array
// with a count field gets the count set to `elements`.
char *attr_field(vn_object *x, vn_object *attr, vn_symbol *type, long elements);
const Prop *props_find(const std::vector<Prop> &props, vn_symbol *name);
vn_err props_copy_out(const Prop *p, long *argc, vn_atom **argv);

struct AttrRec {
    vn_object ob;
    vn_symbol *name;
    vn_symbol *type;
    long flags;
    vn_attr_getter get;
    vn_attr_setter set;
    long offset;
    bool has_field;   // false for accessor-only attributes
    bool is_array;
    long size;        // array capacity
    long offsetcount; // 0 for fixed arrays
    bool usemin, usemax;
    double min, max;
    bool host;        // added by the host to a class of the module's (patching_rect, style)
    std::vector<Prop> props;
};

// [SECTION] Commands
struct Command {
    vn_symbol *name;
    vn_command_fn fn;
    vn_enabler_fn enabler;
    long flags;
};

// [SECTION] Per-object host data (o_host)
struct OutletRec;
struct InletRec;
struct Attachment {
    vn_object *client;
    uint64_t serial;  // tells a new attachment from an old one at a reused address
};
struct ObjHost {
    uint64_t serial = 0;
    bool freeing = false;
    std::string scriptname;
    std::vector<std::pair<vn_symbol *, vn_object *>> obex;
    std::vector<InletRec *> inlets;    // proxy inlets in order of creation
    std::vector<OutletRec *> outlets;  // index 0 = last made
    std::vector<OutletRec *> incoming; // outlets with a cord into this object (once per cord)
    std::vector<Attachment> clients;
    std::vector<vn_object *> servers;
    vn_symbol *reg_ns = nullptr, *reg_name = nullptr;
    long redraws = 0;
    bool unpainted = false;  // a redraw asked for since the window last painted it
    std::vector<Prop> props;  // object_addattr_parse
    std::vector<std::pair<vn_symbol *, long>> checks;  // command check marks
};
inline ObjHost *host_of(vn_object *x) { return x ? static_cast<ObjHost *>(x->o_host) : nullptr; }

// Liveness. Every delivery checks its outlet, so the answer for a recent object comes from a
// small cache: an object found live stays live until something is freed, and every free
// empties the cache by raising the count its entries were taken at.
struct LiveSlot {
    const void *p;
    uint64_t frees;  // g_frees when p was found live
};
constexpr size_t kLiveSlots = 64;
// Hidden: read in place by the library's own code, never through the symbol table.
extern LiveSlot g_live_cache[kLiveSlots] __attribute__((visibility("hidden")));
extern uint64_t g_frees __attribute__((visibility("hidden")));  // objects freed so far
bool object_is_live_slow(const void *x);
// True when the cache alone knows x is live; false says nothing either way. The count of
// frees starts at 1, so an empty slot matches nothing, not even null.
inline bool object_is_live_cached(const void *x) {
    const LiveSlot &s = g_live_cache[((uintptr_t)x >> 4) & (kLiveSlots - 1)];
    return s.p == x && s.frees == g_frees;
}
// Rises with every cord made or cut and every method a class gets: what an outlet found out
// about its one receiver holds while this has not moved.
extern uint64_t g_wiring __attribute__((visibility("hidden")));
inline bool object_is_live(const void *x) { return object_is_live_cached(x) || object_is_live_slow(x); }
// Rises with every object freed; a caller that saw no change since it checked an object
// knows the object is still alive.
inline uint64_t object_free_count() { return g_frees; }

}  // namespace vorn

// [SECTION] Classes
struct vn_class {
    vn_symbol *name = nullptr;
    vn_method creator = nullptr;
    int creator_form = VN_ARG_CANT;
    vn_freer freer = nullptr;
    long size = 0;
    long flags = 0;
    bool box = false;
    bool internal = false;  // host records (outlets, buffers, ...): never take a creation scope
    long boxflags = 0;
    vorn::MethodTable methods;
    std::vector<vorn::AttrRec *> attrs;
    std::vector<std::pair<vn_symbol *, vn_object *>> extras;
    std::vector<vorn::Command> commands;
    std::vector<std::pair<vn_symbol *, vn_atom>> sticky;
    vn_hashtab *registry = nullptr;  // method objects by name
    vn_method catchall = nullptr;    // vorn's own classes only: GIMME for any other selector
    std::vector<vn_symbol *> namespaces;
};

namespace vorn {

vorn::AttrRec *class_attr_find(vn_class *c, vn_symbol *name);
// After a change of the attribute: "attr_modified" with the attribute as data, to a UI box
// itself and to the object's clients.
void attr_changed(vn_object *x, vorn::AttrRec *a);

// Allocates a host-internal record T (vn_object first, C++ members after) of class c.
template <class T>
T *host_new(vn_class *c) {
    vn_object *o = object_alloc(c);
    if (!o) return nullptr;
    vn_object hdr = *o;
    T *t = new (o) T{};
    t->ob = hdr;
    return t;
}
// The freer of such a record runs the destructor; object_free then releases the memory.
template <class T>
void host_destroy(vn_object *o) {
    reinterpret_cast<T *>(o)->~T();
}
// A host class for records of type T, made once.
vn_class *host_class(const char *name, vn_freer freer, long size);

vn_int float_to_int(double v);  // toward zero, saturating, NaN as 0 (atoms.cpp)

// [SECTION] Dispatch (dispatch.cpp)
// An int of one integer atom to a class whose "int" takes one integer, without the lookup:
// the commonest message. False (nothing called) for anything else.
inline bool dispatch_int_fast(vn_object *x, vn_symbol *sel, long argc, const vn_atom *argv) {
    auto fn = x->o_class->methods.int_fn;
    if (!fn || sel != g_sym_int || argc < 1 || !argv || argv[0].a_type != VN_ATOM_INT) return false;
    fn(x, argv[0].a_w.w_long);
    return true;
}
vn_err dispatch(vn_object *x, vn_symbol *sel, long argc, vn_atom *argv);
// The same for an object known to be alive (the destination of a cord).
vn_err dispatch_live(vn_object *x, vn_symbol *sel, long argc, vn_atom *argv);
// object_send for an object known to be alive.
vn_err send_live(vn_object *x, long inlet, vn_symbol *sel, long argc, vn_atom *argv);

// [SECTION] Scheduler (sched.cpp)
// The object the host is running a deferred call, a clock or a command for (the innermost
// ActingScope): host errors met on its behalf (a file it writes) name it. Null outside those,
// or once it is freed.
vn_object *acting_object();
void sched_forget(vn_object *x);  // drop deferred calls and clocks aimed at a freed object

// [SECTION] Registry (registry.cpp)
void registry_forget(vn_object *x);  // drop attachments and registration

// [SECTION] Inlets and outlets (io.cpp)
void io_forget(vn_object *x);  // free inlets and outlets, cut cords in and out

// [SECTION] Hashtab and dictionaries (dict.cpp)
struct DictRec {
    vn_object ob;
    std::vector<DictEntry> entries;
};
struct HashRec {
    vn_object ob;
    std::vector<std::pair<vn_symbol *, vn_object *>> items;  // in order of storing
    bool owns = false;  // frees its objects with it
};
vn_hashtab *hashtab_owning();  // a table that frees the objects it holds; null when memory runs out

}  // namespace vorn
