// prefs.cpp: the host's preferences object (runtime.h), read by modules through its
// attributes, so that a setting of the vorn program reaches them by the ordinary calls.
#include "vorn/runtime/internal.h"

namespace vorn {
namespace {

long long g_undo_limit = 0;  // 0: a quarter of the memory limit
vn_object *g_prefs = nullptr;

long long undo_limit() { return g_undo_limit > 0 ? g_undo_limit : mem_total_limit() / 4; }

vn_err undolimit_get(vn_object *, vn_object *, long *argc, vn_atom **argv) {
    char alloc;
    if (atom_alloc(argc, argv, &alloc) != VN_ERR_NONE) return VN_ERR_OUT_OF_MEM;
    atom_setlong(*argv, (vn_int)undo_limit());
    *argc = 1;
    return VN_ERR_NONE;
}

vn_err undolimit_set(vn_object *, vn_object *, long argc, vn_atom *argv) {
    if (argc < 1 || !argv) return VN_ERR_BAD_ARG;
    vn_int v = atom_getlong(argv);
    if (v < 0) return VN_ERR_BAD_ARG;
    g_undo_limit = v;
    return VN_ERR_NONE;
}

}  // namespace

void prefs_set_undo_limit(long long bytes) { g_undo_limit = bytes > 0 ? bytes : 0; }

void prefs_setup() {
    if (g_prefs) return;
    vn_class *c = host_class("preferences", nullptr, sizeof(vn_object));
    class_addattr(c, attribute_new("undolimit", syms().s_long, 0, undolimit_get, undolimit_set));
    g_prefs = object_alloc(c);
    if (g_prefs) object_register(syms().s_nobox, gensym("preferences"), g_prefs);
}

}  // namespace vorn
