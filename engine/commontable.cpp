// commontable.cpp: the engine record's life: creation arguments, binding to a store by name,
// notifications and the coalesced redraw, the table attributes, assistance and teardown.
//
// Index of this file:
// [SECTION] reading creation arguments and attribute values
// [SECTION] creation
// [SECTION] binding
// [SECTION] notifications and redraw
// [SECTION] writes the view and the saved dictionary make
// [SECTION] assistance
// [SECTION] teardown
// [SECTION] attributes
#include "engine/commontable.h"

#include "storage/summary.h"

#include "support/guards.h"
#include "support/methods.h"
#include "support/symbols.h"

#include <cmath>
#include <cstdio>
#include <limits>

// [SECTION] reading creation arguments and attribute values

namespace {

bool dict_nonzero(vn_dictionary *d, vn_symbol *key) {
    vn_int v = 0;
    return d && dictionary_getlong(d, key, &v) == VN_ERR_NONE && v != 0;
}

bool restoring_attrs() {
    for (vn_eventcontext *c = eventcontext_get(); c; c = c->next)
        if (c->kind == VN_EVENT_KIND_PATCHER && c->code == VN_EVENT_CODE_RESTORE_ATTRS) return true;
    return false;
}

vn_err one_atom(long *argc, vn_atom **argv) {
    char alloc;
    if (atom_alloc(argc, argv, &alloc) != VN_ERR_NONE) return VN_ERR_OUT_OF_MEM;
    *argc = 1;
    return VN_ERR_NONE;
}

vn_err get_long(long *argc, vn_atom **argv, vn_int v) {
    if (vn_err e = one_atom(argc, argv)) return e;
    atom_setlong(*argv, v);
    return VN_ERR_NONE;
}

void attach(commontable *x, tabledata *d) {
    object_attach_byptr(x->owner, &d->t_ob);
    x->seenchanges = d->changes;
}
void detach(commontable *x, tabledata *d) { object_detach_byptr(x->owner, &d->t_ob); }

// A size or range is read only from a number that a 32-bit integer holds (a float taken
// toward zero): a symbol would read as 0 and a larger number as its low bits, both plainly
// other than what was asked. Anything else is refused with the reason, and nothing changes.
bool int32_value(vn_object *errobj, const char *attr, const vn_atom *a, int32_t *out) {
    constexpr double kLow = -2147483649.0, kHigh = 2147483648.0;  // exclusive bounds
    long type = atom_gettype(a);
    if (type == VN_ATOM_INT) {
        vn_int v = atom_getlong(a);
        if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
            *out = static_cast<int32_t>(v);
            return true;
        }
        if (errobj)
            object_error(errobj, "%s: %lld is beyond 32 bits", attr, static_cast<long long>(v));
        return false;
    }
    if (type == VN_ATOM_FLOAT && !std::isnan(atom_getfloat(a))) {
        double f = atom_getfloat(a);
        if (f > kLow && f < kHigh) {
            *out = static_cast<int32_t>(f);
            return true;
        }
        if (errobj) object_error(errobj, "%s: %g is beyond 32 bits", attr, f);
        return false;
    }
    if (errobj) {
        if (type == VN_ATOM_SYM)
            object_error(errobj, "%s: \"%s\" is not a number", attr, atom_getsym(a)->s_name);
        else
            object_error(errobj, "%s: not a number", attr);
    }
    return false;
}

// A typed @size or @range: refused (reported, the default kept) unless a 32-bit number.
bool dict_int32(vn_dictionary *d, vn_symbol *key, vn_object *errobj, int32_t *out) {
    long n = 0;
    vn_atom *v = nullptr;
    if (!d || dictionary_getatoms(d, key, &n, &v) != VN_ERR_NONE || n < 1 || !v) return false;
    int32_t r;
    if (!int32_value(errobj, key->s_name, v, &r)) return false;
    *out = r;
    return true;
}

// Ranges: the view divides by them, so none is 0 or below. A value is narrowed to 32 bits
// before it is floored, so that no wrapped value escapes the floor.
constexpr int32_t kCreationRangeFloor = 1;  // as the leading integer argument has always had
constexpr int32_t kRangeFloor = 2;

int32_t floored(int32_t v, int32_t floor) { return v < floor ? floor : v; }

// The typed attributes that creation reads; any other is reported, since it does nothing.
// patching_rect belongs to the host's box.
bool read_at_creation(vn_symbol *attr) {
    const module_words &w = g_words;
    for (vn_symbol *r : {w.name, w.size, w.range, w.issigned, w.notename, w.embed, w.patching_rect})
        if (attr == r) return true;
    return false;
}

void warn_unread_attrs(commontable *x, long argc, vn_atom *argv) {
    if (!argv || argc <= 0) return;
    short count = short_count(argc);
    // A box restored from a saved patcher has its saved attributes applied after creation.
    auto *saved = reinterpret_cast<vn_dictionary *>(module_symbols()->s_dictionary->s_thing);
    for (long i = attr_args_offset(count, argv); i < count; ++i) {
        if (atom_gettype(&argv[i]) != VN_ATOM_SYM) continue;
        const char *text = atom_getsym(&argv[i])->s_name;
        if (text[0] != '@' || !text[1]) continue;
        vn_symbol *attr = gensym(text + 1);
        if (read_at_creation(attr) || (saved && dictionary_hasentry(saved, attr))) continue;
        long n = 0;
        vn_atom *v = nullptr;
        vn_err e = object_attr_getvalueof(x->owner, attr, &n, &v);
        sysmem_freeptr(v);
        if (e == VN_ERR_NOT_FOUND)
            object_warn(x->owner, "@%s: no such attribute; ignored", attr->s_name);
        else
            object_warn(x->owner, "@%s is not read when the box is made; ignored", attr->s_name);
    }
}

void report_clash(commontable *x, vn_symbol *name) {
    object_error(x->owner, "%s: already exists as a %s", name->s_name,
                 object_classname(name->s_thing)->s_name);
}

}  // namespace

// [SECTION] creation

commontable_args commontable_parseargs(long argc, vn_atom *argv, vn_object *errobj) {
    commontable_args a{empty_symbol(), 100, 100, 400, 400, 0, 128, 128};
    if (!argv) argc = 0;
    short count = short_count(argc);
    long leading = attr_args_offset(count, argv);
    dict_guard dict(dictionary_new());
    if (dict.get()) attr_args_dictionary(dict.get(), count, argv);

    long first = 0;  // the first leading argument not consumed by the legacy form
    vn_int packed = 0;
    if (count >= 6 && leading >= 5) {
        a.size = commontable_low32(atom_getlong(&argv[0]));
        a.left = commontable_low32(atom_getlong(&argv[1]));
        a.top = commontable_low32(atom_getlong(&argv[2]));
        a.right = commontable_low32(atom_getlong(&argv[3]));
        a.bottom = commontable_low32(atom_getlong(&argv[4]));
        packed = commontable_low32(atom_getlong(&argv[5]));
        first = 6;
    }
    if (dict.get()) {
        vn_symbol *s = nullptr;
        if (dictionary_getsym(dict.get(), g_words.name, &s) == VN_ERR_NONE && s) a.name = s;
        dict_int32(dict.get(), g_words.size, errobj, &a.size);
        if (dict_int32(dict.get(), g_words.range, errobj, &a.range))
            a.range = floored(a.range, kCreationRangeFloor);
    }
    if (a.size < 1) a.size = 1;
    // In 64 bits: a left edge near the top of the range must not wrap.
    if (int64_t{a.right} < int64_t{a.left} + 50 || int64_t{a.bottom} < int64_t{a.top} + 50 ||
        a.left < 0 || a.top < 0) {
        a.left = 0;
        a.top = 0;
        a.right = 1024;
        a.bottom = 1024;
    }
    if (packed < 0) packed = 0;
    a.flags = static_cast<int32_t>(packed % 100);
    if (dict_nonzero(dict.get(), g_words.notename)) a.flags |= COMMONTABLE_FLAG_NOTENAME;
    if (dict_nonzero(dict.get(), g_words.issigned)) a.flags |= COMMONTABLE_FLAG_SIGNED;
    if (dict_nonzero(dict.get(), g_words.embed)) a.flags |= COMMONTABLE_FLAG_EMBED;

    if (first < leading) {
        const vn_atom *p = &argv[first];
        vn_symbol *name = nullptr;
        if (atom_gettype(p) == VN_ATOM_INT) {
            a.range = floored(commontable_low32(atom_getlong(p)), kCreationRangeFloor);
            if (first + 1 < leading && atom_gettype(p + 1) == VN_ATOM_SYM) name = atom_getsym(p + 1);
        } else if (atom_gettype(p) == VN_ATOM_SYM) {
            name = atom_getsym(p);
        }
        if (name && name != empty_symbol()) a.name = name;
    }
    return a;
}

bool commontable_new(commontable *x, long argc, vn_atom *argv, vn_clock_fn redrawtick) {
    commontable_args a = commontable_parseargs(argc, argv, x->owner);
    bool created = false;
    tabledata *d = tabledata_new(a.name, a.size, x->owner, &created);
    if (!d && a.name != empty_symbol() && a.name->s_thing) {
        report_clash(x, a.name);
        d = tabledata_new(empty_symbol(), a.size, x->owner, &created);
    }
    if (!d) object_error(x->owner, "out of memory for a table of %d values", a.size);
    x->store = d;
    x->editorrect[0] = a.left;
    x->editorrect[1] = a.top;
    x->editorrect[2] = a.right - a.left;
    x->editorrect[3] = a.bottom - a.top;
    if (d) attach(x, d);
    intin(x->owner, 1);
    x->bangoutlet = bangout(x->owner);
    x->valueoutlet = intout(x->owner);
    x->inpending = 0;
    x->cursor = 0;
    x->loadmode = 0;
    x->cursorhold = 0;
    x->invalue = 0;
    x->loadindex = 0;
    x->edited = 0;
    x->embed = (a.flags & COMMONTABLE_FLAG_EMBED) ? 1 : 0;
    x->box = nullptr;
    object_obex_lookup(x->owner, module_symbols()->s_obex_box, &x->box);
    x->redrawclock = clock_new(x->owner, redrawtick);
    x->redrawpending = 0;
    x->editoronload = (a.flags & COMMONTABLE_FLAG_EDITORONLOAD) ? 1 : 0;
    if (d && created) {
        d->range = a.range;
        d->notename = (a.flags & COMMONTABLE_FLAG_NOTENAME) ? 1 : 0;
        d->issigned = (a.flags & COMMONTABLE_FLAG_SIGNED) ? 1 : 0;
    }
    if (d) warn_unread_attrs(x, argc, argv);
    return d != nullptr;
}

// [SECTION] binding

void commontable_refer(commontable *x, vn_symbol *name, bool warn, bool check) {
    if (!name) name = empty_symbol();
    if (check) {
        bool table = name == empty_symbol() ||
                     (name->s_thing && object_classname(name->s_thing) == g_words.tabledata);
        if (!table) {
            if (warn) object_warn(x->owner, "refer: %s is not a table", name->s_name);
            return;
        }
    }
    tabledata *old = x->store;
    if (old && old->name == name) return;
    // The new store is found before the old one goes: should no store result, the engine
    // stays bound to the table it has.
    int32_t size = old ? old->size : 128;
    tabledata *d = tabledata_new(name, size, x->owner, nullptr);
    if (!d) {
        if (name != empty_symbol() && name->s_thing)
            report_clash(x, name);
        else
            object_error(x->owner, "out of memory for a table of %d values", size);
        return;
    }
    if (old) {
        detach(x, old);
        tabledata_release(old);
    }
    attach(x, d);
    x->store = d;
    tabledata_notify(d);
}

void commontable_setdata(commontable *x, tabledata *store) {
    if (!store) return;
    // Retained first: rebinding to the same store must not free it on the way.
    tabledata_retain(store);
    if (tabledata *old = x->store) {
        detach(x, old);
        tabledata_release(old);
    }
    x->store = store;
    attach(x, store);
}

// [SECTION] notifications and redraw

vn_err commontable_notify(commontable *x, vn_object *sender, vn_symbol *msg) {
    vn_common_symbols *cs = module_symbols();
    if (sender != &x->store->t_ob || msg != cs->s_modified) return VN_ERR_NONE;
    // A notice the store did not send itself: another object wrote through the values pointer
    // and says nothing of where.
    if (!tabledata_announcing(x->store)) tabledata_summary_forget(x->store);
    // The stamp tells an edit of the values or size from a notice that only redraws (a range,
    // a selection). An owner that saves the values with its patcher leaves that patcher with
    // changes to save, whichever box made the edit.
    if (x->store->changes != x->seenchanges) {
        x->seenchanges = x->store->changes;
        vn_object *patcher = nullptr;
        if (x->embed && object_obex_lookup(x->owner, cs->s_obex_patcher, &patcher) == VN_ERR_NONE && patcher)
            jpatcher_set_dirty(patcher, 1);
    }
    object_notify(x->owner, cs->s_modified, nullptr);
    commontable_scheduleredraw(x);
    return VN_ERR_NONE;
}

void commontable_scheduleredraw(commontable *x) {
    if (x->redrawpending) return;
    clock_delay(x->redrawclock, x->store->size <= 256 ? 100 : 500);
    x->redrawpending = 1;
}

void commontable_redraw(commontable *x) {
    if (x->editbox) jbox_redraw(reinterpret_cast<vn_box *>(x->editbox));
    x->redrawpending = 0;
}

// [SECTION] writes the view and the saved dictionary make

void commontable_settabledata(commontable *x, long argc, vn_atom *argv) {
    if (argc < 1 || !argv) return;
    // Grown here rather than by the store, so that saved values that cannot be held are
    // reported instead of vanishing; the start is read as the store reads it.
    int64_t start = commontable_low32(atom_getlong(argv));
    int64_t need = (start < 0 ? 0 : start) + (argc - 1);
    if (need > x->store->size) {
        vn_err e = tabledata_resize(x->store, need);
        if (e != VN_ERR_NONE) {
            const char *fmt = e == VN_ERR_OUT_OF_MEM
                                  ? "table_data: out of memory for %lld values"
                                  : "table_data: %lld values are more than a table holds";
            object_error(x->owner, fmt, static_cast<long long>(need));
            return;
        }
    }
    tabledata_setvalues(x->store, argc, argv, true, true);
}

void commontable_setpoint(commontable *x, int64_t index, int32_t value, bool notify) {
    tabledata *d = x->store;
    if (index >= 0 && index < d->size) {
        d->values[index] = value;
        if (notify)
            tabledata_notify_range(d, index, index + 1);
        else
            tabledata_touch_range(d, index, index + 1);
    }
    x->edited = 1;
}

// [SECTION] assistance

void commontable_assist(commontable *, void *, long io, long index, char *text) {
    const char *s = "";
    if (io == VN_ASSIST_INLET)
        s = index == 0 ? "int Outputs Value at Index, list Stores Value"
                       : "Sets Y Value for Next int at Left Inlet";
    else if (io == VN_ASSIST_OUTLET)
        s = index == 0 ? "Outputs Requested Indices or Values" : "Outputs bang When Table Window Edited";
    if (text) std::snprintf(text, VN_ASSIST_MAX, "%s", s);
}

void commontable_inletinfo(commontable *, void *, long index, char *cold) {
    if (cold) *cold = index == 1 ? 1 : 0;
}

// [SECTION] teardown

void commontable_free(commontable *x) {
    if (x->redrawclock) object_free(x->redrawclock);
    x->redrawclock = nullptr;
    if (tabledata *d = x->store) {
        detach(x, d);
        x->store = nullptr;
        tabledata_release(d);
    }
}

// [SECTION] attributes

vn_err commontable_getname(commontable *x, long *argc, vn_atom **argv) {
    if (vn_err e = one_atom(argc, argv)) return e;
    atom_setsym(*argv, x->store->name);
    return VN_ERR_NONE;
}

vn_err commontable_setname(commontable *x, long argc, vn_atom *argv) {
    // The host re-applies a saved name while it restores a box: the box is already bound.
    if (restoring_attrs()) return VN_ERR_NONE;
    vn_symbol *name = argc >= 1 && argv ? atom_getsym(argv) : empty_symbol();
    commontable_refer(x, name, false, false);
    return VN_ERR_NONE;
}

vn_err commontable_getsize(commontable *x, long *argc, vn_atom **argv) {
    return get_long(argc, argv, x->store->size);
}

vn_err commontable_setsize(commontable *x, long argc, vn_atom *argv) {
    if (!commontable_hasvalue(x, argc, argv, "size")) return VN_ERR_BAD_ARG;
    int32_t n;
    if (!int32_value(x->owner, "size", argv, &n)) return VN_ERR_BAD_ARG;
    if (n <= 2) n = 2;
    vn_err e = tabledata_resize(x->store, n);
    if (e != VN_ERR_NONE) object_error(x->owner, "size: out of memory for %d values", n);
    tabledata_notify(x->store);
    return e;
}

vn_err commontable_getrange(commontable *x, long *argc, vn_atom **argv) {
    return get_long(argc, argv, x->store->range);
}

vn_err commontable_setrange(commontable *x, long argc, vn_atom *argv) {
    if (!commontable_hasvalue(x, argc, argv, "range")) return VN_ERR_BAD_ARG;
    int32_t r;
    if (!int32_value(x->owner, "range", argv, &r)) return VN_ERR_BAD_ARG;
    commontable_tabrange(x, r);
    return VN_ERR_NONE;
}

void commontable_tabrange(commontable *x, vn_int n) {
    x->store->range = floored(commontable_low32(n), kRangeFloor);
    // Range, signed and note names change how the values show, never the values.
    tabledata_notify_unchanged(x->store);
}

vn_err commontable_getbyte(uint8_t v, long *argc, vn_atom **argv) { return get_long(argc, argv, v); }

// Attribute writes without a value change nothing; the user learns why.
bool commontable_hasvalue(commontable *x, long argc, vn_atom *argv, const char *attr) {
    if (argc >= 1 && argv) return true;
    object_error(x->owner, "%s: missing value", attr);
    return false;
}
