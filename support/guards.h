// guards.h: a guard for each kind of host temporary, freeing it on every path out of a scope.
//
//   object_guard bb(binbuf_new());
//   if (!bb) return VN_ERR_OUT_OF_MEM;
//   binbuf_read(bb.get(), ...);          // freed with object_free however the scope ends
#pragma once

#include "host/vn.h"

namespace guard_detail {
inline void free_object(vn_object *o) { object_free(o); }
}  // namespace guard_detail

// Owns P (a pointer the host handed out) and frees it with Free when the scope ends; null is
// never freed. release() gives the temporary up to whoever keeps it.
template <class P, auto Free>
class host_guard {
  public:
    explicit host_guard(P p = nullptr) : p_(p) {}
    ~host_guard() {
        if (p_) Free(p_);
    }
    host_guard(const host_guard &) = delete;
    host_guard &operator=(const host_guard &) = delete;

    P get() const { return p_; }
    P *out() { return &p_; }  // for calls that answer the temporary through a pointer
    P release() {
        P p = p_;
        p_ = nullptr;
        return p;
    }
    explicit operator bool() const { return p_ != nullptr; }

  private:
    P p_;
};

// An object the caller owns (object_new_imp, a clock, ...): object_free.
using object_guard = host_guard<vn_object *, guard_detail::free_object>;
// A message buffer (binbuf_new): object_free.
using binbuf_guard = host_guard<vn_binbuf *, guard_detail::free_object>;
// A dictionary (dictionary_new): object_free.
using dict_guard = host_guard<vn_dictionary *, guard_detail::free_object>;
// A block of memory (sysmem_newptr): sysmem_freeptr.
using ptr_guard = host_guard<void *, sysmem_freeptr>;
// A list of atoms the caller owns (sysmem_newptr, a property list): sysmem_freeptr.
using atoms_guard = host_guard<vn_atom *, sysmem_freeptr>;
// A handle (sysmem_newhandle, binbuf_getvalues): sysmem_freehandle.
using handle_guard = host_guard<vn_handle, sysmem_freehandle>;

// The list an attribute getter answers into: the caller's buffer of n atoms, or a list the
// getter allocated in its place, which is the caller's to free and is freed here.
class getter_atoms {
  public:
    getter_atoms(vn_atom *buf, long n) : argc(n), argv(buf), buf_(buf) {}
    ~getter_atoms() {
        if (argv && argv != buf_) sysmem_freeptr(argv);
    }
    getter_atoms(const getter_atoms &) = delete;
    getter_atoms &operator=(const getter_atoms &) = delete;

    long argc;
    vn_atom *argv;

  private:
    vn_atom *buf_;
};
