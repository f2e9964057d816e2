// persist.cpp: how a table travels in the host's own documents: values embedded in the saved
// box, preset snapshots, and the whole table as one stored value.
#include "engine/commontable.h"

#include "support/guards.h"
#include "support/symbols.h"

#include <algorithm>
#include <cstdint>

namespace {

// Preset messages carry at most this many values each, after their four leading atoms.
constexpr int32_t kPresetChunk = 128;

// Size in bytes of a list of n atoms, or -1 when it cannot be asked of the allocator.
long atom_bytes(int64_t n) {
    if (n < 0 || n > INT32_MAX / static_cast<int64_t>(sizeof(vn_atom))) return -1;
    return static_cast<long>(n * static_cast<int64_t>(sizeof(vn_atom)));
}

}  // namespace

void commontable_appendtodictionary(commontable *x, vn_dictionary *d) {
    const tabledata *s = x->store;
    dictionary_appendlong(d, g_words.size, s->size);
    if (s->size == 0 || !s->values) return;
    // Filled in the dictionary itself: a large table is not held twice over. The values stay
    // unsaved rather than half-saved, and the user learns that the saved patcher will not
    // hold them.
    vn_atom *list = nullptr;
    if (dictionary_appendatoms_inplace(d, g_words.table_data, static_cast<long>(s->size) + 1, &list) !=
            VN_ERR_NONE ||
        !list) {
        object_error(x->owner, "out of memory saving %d values", s->size);
        return;
    }
    atom_setlong(list, 0);
    for (int32_t i = 0; i < s->size; ++i) atom_setlong(list + 1 + i, s->values[i]);
}

void commontable_preset(commontable *x) {
    vn_common_symbols *cs = module_symbols();
    auto *buf = reinterpret_cast<vn_binbuf *>(cs->s_preset->s_thing);
    if (!buf) return;  // no preset is being taken
    vn_atom msg[kPresetChunk + 4];
    atom_setobj(msg, x->owner);
    atom_setsym(msg + 1, object_classname(x->owner));
    atom_setsym(msg + 2, cs->s_set);
    const tabledata *s = x->store;
    for (int32_t i = 0; i < s->size; i += kPresetChunk) {
        int32_t n = std::min(kPresetChunk, s->size - i);
        atom_setlong(msg + 3, i);
        for (int32_t k = 0; k < n; ++k) atom_setlong(msg + 4 + k, s->values[i + k]);
        // Short of memory the preset keeps the values up to here, in order, without holes
        // that a later chunk would leave, and the user learns that the rest is missing.
        if (binbuf_insert(buf, nullptr, n + 4, msg) != VN_ERR_NONE) {
            object_error(x->owner, "preset: out of memory for values from %d on", i);
            return;
        }
    }
}

vn_err commontable_getvalueof(commontable *x, long *argc, vn_atom **argv) {
    if (!argc || !argv) return VN_ERR_NONE;
    if (*argc && *argv) return VN_ERR_NONE;  // the caller's own list is left alone
    const tabledata *s = x->store;
    long bytes = atom_bytes(s->size);
    *argv = bytes < 0 ? nullptr : reinterpret_cast<vn_atom *>(sysmem_newptr(bytes));
    if (!*argv) {
        *argc = 0;
        return VN_ERR_OUT_OF_MEM;
    }
    *argc = s->size;
    for (int32_t i = 0; i < s->size; ++i) atom_setlong(*argv + i, s->values[i]);
    return VN_ERR_NONE;
}

vn_err commontable_setvalueof(commontable *x, long argc, vn_atom *argv) {
    if (argc <= 0 || !argv) return VN_ERR_NONE;
    long bytes = atom_bytes(static_cast<int64_t>(argc) + 1);
    auto *list = bytes < 0 ? nullptr : reinterpret_cast<vn_atom *>(sysmem_newptr(bytes));
    if (!list) return VN_ERR_OUT_OF_MEM;
    atoms_guard guard(list);
    atom_setlong(list, 0);
    for (long i = 0; i < argc; ++i) atom_setlong(list + 1 + i, atom_getlong(argv + i));
    // Resized here rather than by the set below, so that a store short of memory refuses the
    // whole write instead of taking the values into its old size.
    tabledata *s = x->store;
    if (x->setresizes && std::max<long>(argc, 2) != s->size) {
        if (tabledata_resize(s, argc) != VN_ERR_NONE) return VN_ERR_OUT_OF_MEM;
        if (x->attrowner) object_attr_touch(x->attrowner, g_words.size);
    }
    commontable_set(x, argc + 1, list, false);
    return VN_ERR_NONE;
}
