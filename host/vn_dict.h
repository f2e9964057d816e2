/* vn_dict.h: dictionaries (entries kept in order) and hash tables of objects. */
#ifndef VN_DICT_H
#define VN_DICT_H

#include "host/vn_types.h"

VN_BEGIN_DECLS

/* A new empty dictionary; the caller owns it and frees it with object_free. Null when memory
   runs out. */
vn_dictionary *dictionary_new(void);
/* Appends an entry; a key already there has its value replaced in place. Atoms are copied
   before the call returns. VN_ERR_OUT_OF_MEM leaves the dictionary as it was. */
vn_err dictionary_appendlong(vn_dictionary *d, vn_symbol *key, vn_int v);
vn_err dictionary_appendfloat(vn_dictionary *d, vn_symbol *key, double v);
vn_err dictionary_appendsym(vn_dictionary *d, vn_symbol *key, vn_symbol *v);
vn_err dictionary_appendatoms(vn_dictionary *d, vn_symbol *key, long argc, vn_atom *argv);
/* Appends (or replaces) an entry of count integer atoms of 0 and hands them through *argv for
   the caller to fill in place (borrowed, valid until the entry changes): a long list without
   a copy of it. VN_ERR_OUT_OF_MEM leaves the dictionary as it was, with *argv null. [main] */
vn_err dictionary_appendatoms_inplace(vn_dictionary *d, vn_symbol *key, long count, vn_atom **argv);
/* Readings; VN_ERR_NOT_FOUND when the key is absent. getlong and getfloat read the first atom
   of the entry. getatoms answers the entry's atoms, borrowed, valid until the entry changes. */
vn_err dictionary_getlong(vn_dictionary *d, vn_symbol *key, vn_int *v);
vn_err dictionary_getfloat(vn_dictionary *d, vn_symbol *key, double *v);
vn_err dictionary_getsym(vn_dictionary *d, vn_symbol *key, vn_symbol **v);
vn_err dictionary_getatoms(vn_dictionary *d, vn_symbol *key, long *argc, vn_atom **argv);
long dictionary_hasentry(vn_dictionary *d, vn_symbol *key);
long dictionary_getentrycount(vn_dictionary *d);
vn_err dictionary_deleteentry(vn_dictionary *d, vn_symbol *key);

/* Hash tables of objects by symbol (the class method registry is one, which the host owns). */

/* A new empty table; slotcount is a hint (the table grows as it needs). The caller owns it and
   frees it with object_free, which leaves the objects stored in it alone. Null when memory runs
   out. [main] */
vn_hashtab *hashtab_new(long slotcount);
/* Stores v under key, in place of what was stored there. The table holds the pointer only:
   the caller still owns v. VN_ERR_BAD_ARG for a null table or key. [main] */
vn_err hashtab_store(vn_hashtab *h, vn_symbol *key, vn_object *v);
/* VN_ERR_NOT_FOUND (and *v null) when absent; the object is borrowed. */
vn_err hashtab_lookup(vn_hashtab *h, vn_symbol *key, vn_object **v);

VN_END_DECLS

#endif
