// dict.cpp: dictionaries (entries in order, a key replaced in place) and hash tables of objects.
#include "vorn/runtime/internal.h"

#include <algorithm>

namespace vorn {
namespace {

void dict_free(vn_object *x) { host_destroy<DictRec>(x); }
// An owning table frees its objects while items can still be walked, since the destructor takes
// the list away.
void hash_free(vn_object *x) {
    auto *h = reinterpret_cast<HashRec *>(x);
    if (h->owns)
        for (auto &it : h->items) object_free(it.second);
    h->~HashRec();
}

vn_class *dict_class() {
    // Made on the first call and kept, so that dictionaries share one class pointer for as_dict to
    // compare.
    static vn_class *c = host_class("dictionary", dict_free, sizeof(DictRec));
    return c;
}
vn_class *hash_class() {
    static vn_class *c = host_class("hashtab", hash_free, sizeof(HashRec));
    return c;
}

// Liveness is tested before o_class is read, so the header of a freed object is not consulted.
// Null also stands for a live object of another class; callers answer it with an error or an empty
// result.
DictRec *as_dict(vn_dictionary *d) {
    return object_is_live(d) && d->o_class == dict_class() ? reinterpret_cast<DictRec *>(d) : nullptr;
}
HashRec *as_hash(vn_hashtab *h) {
    return object_is_live(h) && h->o_class == hash_class() ? reinterpret_cast<HashRec *>(h) : nullptr;
}

// A linear scan that compares symbols by address, not by name. The result points into the vector,
// so it must not be kept across an added or removed entry.
DictEntry *find(DictRec *d, vn_symbol *key) {
    for (auto &e : d->entries)
        if (e.key == key) return &e;
    return nullptr;
}

// An argc of 0 is accepted, even with a null argv, and stores an entry that has a key but no
// atoms.
vn_err put(vn_dictionary *dict, vn_symbol *key, long argc, const vn_atom *argv) {
    DictRec *d = as_dict(dict);
    if (!d || !key || argc < 0 || (argc > 0 && !argv)) return VN_ERR_BAD_ARG;
    if (!mem_take()) return VN_ERR_OUT_OF_MEM;
    // The copy is made before the old atoms are replaced, so argv may point into the very entry
    // being written, as a pointer from dictionary_getatoms does.
    std::vector<vn_atom> atoms(argv, argv + argc);
    // A known key keeps its place: putting a, b and then a again leaves the order a, b.
    if (DictEntry *e = find(d, key)) e->atoms = std::move(atoms);
    else d->entries.push_back({key, std::move(atoms)});
    return VN_ERR_NONE;
}

}  // namespace

std::vector<DictEntry> dictionary_entries(vn_dictionary *d) {
    DictRec *r = as_dict(d);
    return r ? r->entries : std::vector<DictEntry>{};
}

// The caller's vector is moved from only after the checks, so it still holds its atoms when an
// error is returned.
vn_err dictionary_put_atoms(vn_dictionary *d, vn_symbol *key, std::vector<vn_atom> &&atoms) {
    DictRec *r = as_dict(d);
    if (!r || !key) return VN_ERR_BAD_ARG;
    if (!mem_take()) return VN_ERR_OUT_OF_MEM;
    if (DictEntry *e = find(r, key)) e->atoms = std::move(atoms);
    else r->entries.push_back({key, std::move(atoms)});
    return VN_ERR_NONE;
}

// Gives the live list, not a copy as dictionary_entries does: the reference follows later changes
// and must not outlive the dictionary. Anything that is not a dictionary yields the shared empty
// list.
const std::vector<DictEntry> &dictionary_entries_ref(vn_dictionary *d) {
    static const std::vector<DictEntry> none;
    DictRec *r = as_dict(d);
    return r ? r->entries : none;
}

vn_hashtab *hashtab_owning() {
    auto *h = host_new<HashRec>(hash_class());
    if (!h) return nullptr;
    h->owns = true;
    return &h->ob;
}

}  // namespace vorn

using namespace vorn;

extern "C" {

VN_EXPORT vn_dictionary *dictionary_new(void) {
    DictRec *d = host_new<DictRec>(dict_class());
    return d ? &d->ob : nullptr;
}

VN_EXPORT vn_err dictionary_appendlong(vn_dictionary *d, vn_symbol *key, vn_int v) {
    vn_atom a;
    atom_setlong(&a, v);
    return put(d, key, 1, &a);
}
VN_EXPORT vn_err dictionary_appendfloat(vn_dictionary *d, vn_symbol *key, double v) {
    vn_atom a;
    atom_setfloat(&a, v);
    return put(d, key, 1, &a);
}
VN_EXPORT vn_err dictionary_appendsym(vn_dictionary *d, vn_symbol *key, vn_symbol *v) {
    vn_atom a;
    atom_setsym(&a, v);
    return put(d, key, 1, &a);
}
// Replaces rather than extends: a key holding 1 2 that is given 3 ends up with 3 alone.
VN_EXPORT vn_err dictionary_appendatoms(vn_dictionary *d, vn_symbol *key, long argc, vn_atom *argv) {
    return put(d, key, argc, argv);
}

VN_EXPORT vn_err dictionary_appendatoms_inplace(vn_dictionary *d, vn_symbol *key, long count, vn_atom **argv) {
    // Cleared before any check, so the caller finds null here after every error return.
    if (argv) *argv = nullptr;
    DictRec *r = as_dict(d);
    if (!r || !key || count < 0 || !argv) return VN_ERR_BAD_ARG;
    if (!mem_take()) return VN_ERR_OUT_OF_MEM;
    // Each reserved atom starts as the integer 0, so the entry is readable even if the caller
    // fills in only some of them.
    vn_atom zero;
    zero.a_type = VN_ATOM_INT;
    zero.a_w.w_long = 0;
    std::vector<vn_atom> atoms;
    try {
        atoms.assign((size_t)count, zero);
    } catch (const std::bad_alloc &) {
        return VN_ERR_OUT_OF_MEM;
    }
    // Adding an entry may move the others, so for a new key e is taken from the back after the
    // push. The caller gets the entry's own storage and writes straight into the dictionary;
    // replacing or deleting the key ends that pointer's use.
    DictEntry *e = find(r, key);
    if (e) e->atoms = std::move(atoms);
    else r->entries.push_back({key, std::move(atoms)}), e = &r->entries.back();
    *argv = e->atoms.empty() ? nullptr : e->atoms.data();
    return VN_ERR_NONE;
}

// The first atom of an entry, for the single-value readings; *err says why there is none.
static const vn_atom *first_atom(vn_dictionary *d, vn_symbol *key, const void *out, vn_err *err) {
    DictRec *r = as_dict(d);
    // A missing key gives VN_ERR_NOT_FOUND, while a key stored with no atoms gives VN_ERR_BAD_ARG.
    // In both cases the getters leave *v as it was.
    DictEntry *e = r && out ? find(r, key) : nullptr;
    *err = !r || !out ? VN_ERR_BAD_ARG : !e ? VN_ERR_NOT_FOUND : e->atoms.empty() ? VN_ERR_BAD_ARG : VN_ERR_NONE;
    return *err == VN_ERR_NONE ? &e->atoms[0] : nullptr;
}

VN_EXPORT vn_err dictionary_getlong(vn_dictionary *d, vn_symbol *key, vn_int *v) {
    vn_err err;
    if (const vn_atom *a = first_atom(d, key, v, &err)) *v = atom_getlong(a);
    return err;
}
VN_EXPORT vn_err dictionary_getfloat(vn_dictionary *d, vn_symbol *key, double *v) {
    vn_err err;
    if (const vn_atom *a = first_atom(d, key, v, &err)) *v = atom_getfloat(a);
    return err;
}
VN_EXPORT vn_err dictionary_getsym(vn_dictionary *d, vn_symbol *key, vn_symbol **v) {
    vn_err err;
    const vn_atom *a = first_atom(d, key, v, &err);
    if (!a) return err;
    // Unlike the number getters, which leave conversion to the atom calls, this one refuses an
    // atom of another type.
    if (a->a_type != VN_ATOM_SYM) return VN_ERR_BAD_ARG;
    *v = atom_getsym(a);
    return VN_ERR_NONE;
}
// Hands out the entry's own atoms without copying, so the caller must not free them or use them
// after the key is replaced or deleted.
VN_EXPORT vn_err dictionary_getatoms(vn_dictionary *d, vn_symbol *key, long *argc, vn_atom **argv) {
    DictRec *r = as_dict(d);
    if (!r || !argc || !argv) return VN_ERR_BAD_ARG;
    DictEntry *e = find(r, key);
    if (!e) return VN_ERR_NOT_FOUND;
    *argc = (long)e->atoms.size();
    *argv = e->atoms.empty() ? nullptr : e->atoms.data();
    return VN_ERR_NONE;
}
// An entry without atoms counts as present here, although the single-value getters find nothing to
// read in it.
VN_EXPORT long dictionary_hasentry(vn_dictionary *d, vn_symbol *key) {
    DictRec *r = as_dict(d);
    return r && find(r, key) ? 1 : 0;
}
VN_EXPORT long dictionary_getentrycount(vn_dictionary *d) {
    DictRec *r = as_dict(d);
    return r ? (long)r->entries.size() : 0;
}
VN_EXPORT vn_err dictionary_deleteentry(vn_dictionary *d, vn_symbol *key) {
    DictRec *r = as_dict(d);
    if (!r) return VN_ERR_BAD_ARG;
    auto it = std::find_if(r->entries.begin(), r->entries.end(), [&](const DictEntry &e) { return e.key == key; });
    if (it == r->entries.end()) return VN_ERR_NOT_FOUND;
    r->entries.erase(it);
    return VN_ERR_NONE;
}

VN_EXPORT vn_hashtab *hashtab_new(long slotcount) {
    (void)slotcount;  // sized on demand
    // owns stays false, so stored objects outlive this table and remain the caller's to free.
    HashRec *h = host_new<HashRec>(hash_class());
    return h ? &h->ob : nullptr;
}

VN_EXPORT vn_err hashtab_store(vn_hashtab *h, vn_symbol *key, vn_object *v) {
    HashRec *r = as_hash(h);
    if (!r || !key) return VN_ERR_BAD_ARG;
    for (auto &it : r->items)
        if (it.first == key) {
            // An owning table frees the object it replaces. Storing the same object again must not
            // free it, or the table would keep a dead pointer.
            if (r->owns && it.second != v) object_free(it.second);
            it.second = v;
            return VN_ERR_NONE;
        }
    r->items.emplace_back(key, v);
    return VN_ERR_NONE;
}

VN_EXPORT vn_err hashtab_lookup(vn_hashtab *h, vn_symbol *key, vn_object **v) {
    if (v) *v = nullptr;
    HashRec *r = as_hash(h);
    if (!r || !v) return VN_ERR_BAD_ARG;
    for (auto &it : r->items)
        if (it.first == key) {
            *v = it.second;
            return VN_ERR_NONE;
        }
    return VN_ERR_NOT_FOUND;
}

}  // extern "C"
