// module.h: state that ext_main leaves behind, and the helpers every class of the module uses
// to register its methods with their real types.
#pragma once

#include "host/vn.h"

#include <cstdint>
#include <type_traits>

// The host's table of common symbols; fetched again when still empty.
vn_common_symbols *module_symbols();

// The module symbol cache: only the two slots the engine reads.
struct module_symbolcache {
    vn_symbol *name;
    vn_symbol *size;
};
extern module_symbolcache g_symcache;

// The sixteen module words, interned last by ext_main.
struct module_words {
    vn_symbol *clearclkset, *geteditbox, *penciltool, *linetool, *handtool, *selecttool,
        *contentslayer, *editbang, *range, *notename, *issigned, *embed, *linecolor, *pointcolor,
        *selectioncolor, *selectionupdated;
};
extern module_words g_words;

// Class references kept for the creators.
extern vn_class *g_grafel_class;
extern vn_class *g_tablewindow_class;
extern vn_class *g_table_class;
extern vn_class *g_tabledata_class;

// Fills g_symcache (before any class is registered) and g_words (after).
void module_fill_symcache();
void module_intern_words();

// Turns a handler that takes its own record first into a function of the exact type the host
// calls for the argument form, with vn_object * first; the compiler checks every signature.
//   class_addmethod(c, module_method<table_int>(), "int", VN_ARG_LONG, VN_ARG_END);
template <auto F>
struct module_thunk;
template <class R, class T, class... A, R (*F)(T *, A...)>
struct module_thunk<F> {
    static R call(vn_object *x, A... a) { return F(reinterpret_cast<T *>(x), a...); }
};
template <auto F>
vn_method module_method() {
    return reinterpret_cast<vn_method>(&module_thunk<F>::call);
}
// The exact host-side type of a method registered through module_method<F>.
template <auto F>
using module_method_type = decltype(&module_thunk<F>::call);

// Calls a CANT method of another object through the type its owner registered it with.
// Answers false when the object has no such method.
template <class R, class... A>
bool module_call(vn_object *x, vn_symbol *sel, R *result, A... args) {
    vn_method m = object_getmethod(x, sel);
    if (!m) return false;
    auto f = reinterpret_cast<R (*)(vn_object *, A...)>(m);
    if constexpr (std::is_void_v<R>) {
        f(x, args...);
    } else {
        R r = f(x, args...);
        if (result) *result = r;
    }
    return true;
}

// Frees a host temporary on every path out of a scope.
struct module_objguard {
    vn_object *obj;
    explicit module_objguard(vn_object *o) : obj(o) {}
    ~module_objguard() {
        if (obj) object_free(obj);
    }
    module_objguard(const module_objguard &) = delete;
    module_objguard &operator=(const module_objguard &) = delete;
};
struct module_ptrguard {
    void *ptr;
    explicit module_ptrguard(void *p) : ptr(p) {}
    ~module_ptrguard() { sysmem_freeptr(ptr); }
    module_ptrguard(const module_ptrguard &) = delete;
    module_ptrguard &operator=(const module_ptrguard &) = delete;
};
