// tabledata.h: the named store of one table. Every engine on a name shares one store; the
// store owns the values and tells its clients when they change.
#pragma once

#include "host/vn.h"

#include <cstdint>

struct tabledata_summary;

struct tabledata {
    vn_object t_ob;
    int32_t *values;  // index 0 first; a sysmem pointer owned by the store
    int32_t size;     // number of values; at least 2 after every resize
    int32_t range;    // display range, read by views only
    vn_symbol *name;  // the empty symbol for a private store
    int32_t refcount; // engines bound to the store
    uint8_t notename;
    uint8_t issigned;
    char filename[VN_MAX_PATH_CHARS];  // file last read or written; empty for none
    vn_pathid path;                     // its folder; 0 for none
    uint64_t changes;  // stamp of the last change of values or size, unique among all stores
    tabledata_summary *summary;  // blocks' smallest and largest values (storage/summary.h), or null
    int32_t announcing;          // the store's own data-changed notices under way
};

// A table value from an atom, the one reading of every path that stores atoms (messages,
// table files, saved data, presets, stored values): the atom's integer reading (a float
// toward zero, saturating, NaN as 0), then its low 32 bits.
inline int32_t tabledata_atomvalue(const vn_atom *a) {
    return static_cast<int32_t>(static_cast<uint32_t>(atom_getlong(a)));
}

// The store's methods as other objects call them (VN_ARG_CANT): "set" writes one value (an
// index outside the table writes nothing) and announces it when notify is non-zero;
// "getsize", "getptr" and "gettabhandle" answer the size, the values and the address of the
// values field, and write the same into *out. The values are borrowed, valid until the next
// resize; the field's address until the store is freed.
using tabledata_set_fn = void (*)(vn_object *store, long index, long value, long notify);
using tabledata_getsize_fn = long (*)(vn_object *store, int32_t *out);
using tabledata_getptr_fn = int32_t *(*)(vn_object *store, int32_t **out);
using tabledata_gettabhandle_fn = int32_t **(*)(vn_object *store, int32_t ***out);

// Registers the class "tabledata" in "nobox" and keeps it in g_tabledata_class.
void tabledata_classinit();
extern vn_class *g_tabledata_class;

// Finds the store bound to name (retaining it) or creates one of `size` values, reading a
// table file of that name found on the search path (errors against errobj). Null, with
// nothing changed, when the name is bound to an object of another class. *created tells
// whether the store is new.
tabledata *tabledata_new(vn_symbol *name, int32_t size, vn_object *errobj, bool *created);
void tabledata_retain(tabledata *x);
void tabledata_release(tabledata *x);
void tabledata_free(tabledata *x);

// Sends the data-changed notification from the store, for a change of its values or size.
void tabledata_notify(tabledata *x);
// The same notification for what views show beside the values (a selection): no change is
// counted, so a view's history of its own edits stays valid.
void tabledata_notify_unchanged(tabledata *x);
// Counts a change of values or size made without the notification: `changes` takes a stamp
// that no store had before, so whoever noted the old one sees that the table moved on.
void tabledata_touch(tabledata *x);
// The same for a change of the values start to end (exclusive) alone, the size kept: the
// blocks that hold them are all that the summaries must refresh.
void tabledata_touch_range(tabledata *x, int64_t start, int64_t end);
// tabledata_touch_range, then the data-changed notification.
void tabledata_notify_range(tabledata *x, int64_t start, int64_t end);
// Whether a data-changed notice now under way is the store's own (sent by the calls above):
// one that is not came from an object that wrote through the values pointer, and names no
// range.
inline bool tabledata_announcing(const tabledata *x) { return x->announcing > 0; }

// Resizes to n (n below 2 gives 2; negative changes nothing); kept values stay, added ones
// are 0. Sends nothing. VN_ERR_OUT_OF_MEM leaves the store as it was.
vn_err tabledata_resize(tabledata *x, int64_t n);
// Atoms: start index, then values (as integers); grow resizes to fit; notify announces.
void tabledata_setvalues(tabledata *x, long argc, const vn_atom *argv, bool grow, bool notify);
void tabledata_fill(tabledata *x, int32_t v);
vn_err tabledata_remove(tabledata *x, int64_t start, int64_t end);
vn_err tabledata_replace(tabledata *x, int64_t start, int64_t end, long n, const int32_t *v);

// Table files: read by name (the empty symbol asks with a dialog), write to name in path.
// `asked`: the user asked for this file, so a file that is not there (or a name no file can
// have) is reported; the lookup of a new table's name passes false and stays silent about both.
vn_err tabledata_read(tabledata *x, vn_symbol *name, vn_object *errobj, bool asked = true);
vn_err tabledata_write(tabledata *x, const char *filename, vn_pathid path);

// Whether a file name fits the store's file-name buffer with its terminating zero. A name that
// does not is reported against errobj (when not null); tabledata_read and tabledata_write
// refuse it the same way.
bool tabledata_filename_fits(const char *name, vn_object *errobj);
