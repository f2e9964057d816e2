// attributes.cpp: attributes on fields and with accessors, arrays, clip filters, properties,
// and attribute arguments of typed text.
//
// Index of this file:
// [SECTION] Attribute records and their fields
// [SECTION] Properties and lookup, for the rest of the host
// [SECTION] Making attributes and adding them to classes
// [SECTION] Clip filters and properties
// [SECTION] Reading and writing values
// [SECTION] Attribute arguments of typed text
#include "vorn/runtime/internal.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

namespace vorn {
namespace {

// [SECTION] Attribute records and their fields

void attr_free(vn_object *x) { host_destroy<AttrRec>(x); }
// The attribute-name query: what a client asks of the data of "attr_modified".
vn_symbol *attr_getname(vn_object *x) { return reinterpret_cast<AttrRec *>(x)->name; }
// The class is made at the first call and kept. Its name method lets a client that received
// "attr_modified" ask which attribute changed.
vn_class *attr_class() {
    static vn_class *c = [] {
        vn_class *k = host_class("attr", attr_free, sizeof(AttrRec));
        class_addmethod(k, cant_entry<vn_getname_fn>(attr_getname), syms().s_getname->s_name,
                        VN_ARG_CANT, VN_ARG_END);
        return k;
    }();
    return c;
}

// Bytes of one element of a field of the type; 0 for an unknown type.
long type_size(vn_symbol *t) {
    vn_common_symbols &c = syms();
    if (t == c.s_char) return 1;
    if (t == c.s_long) return 8;
    if (t == c.s_int32) return 4;
    if (t == c.s_float64) return 8;
    if (t == c.s_sym) return (long)sizeof(vn_symbol *);
    if (t == c.s_atom) return (long)sizeof(vn_atom);
    if (t == c.s_objtype) return (long)sizeof(vn_object *);
    return 0;
}

AttrRec *make(const char *name, vn_symbol *type, long flags, vn_attr_getter get, vn_attr_setter set) {
    // A type without a size is refused here, so every record made has an element size above 0;
    // field_ok divides by it.
    if (!name || !type_size(type)) return nullptr;
    AttrRec *a = host_new<AttrRec>(attr_class());
    if (!a) return nullptr;
    a->name = gensym(name);
    a->type = type;
    a->flags = flags;
    a->get = get;
    a->set = set;
    return a;
}

AttrRec *as_attr(vn_object *o) {
    // The object is tested for being live before its class is read, so a freed attribute gives
    // null.
    return object_is_live(o) && o->o_class == attr_class() ? reinterpret_cast<AttrRec *>(o) : nullptr;
}

bool is_number(const vn_atom &a) { return a.a_type == VN_ATOM_INT || a.a_type == VN_ATOM_FLOAT; }

// Whether an atom can be stored in a field of the attribute's type.
bool fits(const AttrRec *a, const vn_atom &v) {
    vn_common_symbols &c = syms();
    if (a->type == c.s_atom) return true;
    if (a->type == c.s_sym) return v.a_type == VN_ATOM_SYM;
    if (a->type == c.s_objtype) return v.a_type == VN_ATOM_OBJ;
    // The remaining types are numeric and take either kind of number; a 2.7 set on a long field is
    // stored as 2.
    return is_number(v);
}

// The field's bytes lie inside the record: an attribute set up wrongly cannot write outside it.
bool field_ok(vn_object *x, const AttrRec *a, long elements) {
    long es = type_size(a->type);
    // A smaller offset would reach into the object header.
    if (a->offset < (long)sizeof(vn_object) || elements < 0) return false;
    // Dividing the space left avoids an overflow in elements times size. With a class size of 64,
    // an offset of 40 and float64, (64 - 40) / 8 allows 3 elements and refuses 4.
    if (a->offset > x->o_class->size || elements > (x->o_class->size - a->offset) / es) return false;
    if (a->offsetcount) {
        // The count beside an array is a long and must lie inside the record as well.
        if (a->offsetcount < (long)sizeof(vn_object) || a->offsetcount + (long)sizeof(long) > x->o_class->size)
            return false;
    }
    return true;
}

char *field(vn_object *x, const AttrRec *a, long i) {
    // No bounds are tested here; callers pass field_ok first.
    return reinterpret_cast<char *>(x) + a->offset + i * type_size(a->type);
}

vn_atom read_elem(vn_object *x, const AttrRec *a, long i) {
    vn_common_symbols &c = syms();
    vn_atom v;
    // The bytes are copied instead of read through a typed pointer, so the field's offset need not
    // be aligned for its type. A char field is read unsigned, giving 0 to 255.
    char *p = field(x, a, i);
    if (a->type == c.s_char) {
        uint8_t b;
        std::memcpy(&b, p, 1);
        atom_setlong(&v, b);
    } else if (a->type == c.s_long) {
        int64_t n;
        std::memcpy(&n, p, 8);
        atom_setlong(&v, n);
    } else if (a->type == c.s_int32) {
        int32_t n;
        std::memcpy(&n, p, 4);
        atom_setlong(&v, n);
    } else if (a->type == c.s_float64) {
        double d;
        std::memcpy(&d, p, 8);
        atom_setfloat(&v, d);
    } else if (a->type == c.s_sym) {
        vn_symbol *s;
        std::memcpy(&s, p, sizeof s);
        atom_setsym(&v, s);
    } else if (a->type == c.s_objtype) {
        vn_object *o;
        std::memcpy(&o, p, sizeof o);
        atom_setobj(&v, o);
    } else {
        std::memcpy(&v, p, sizeof v);
    }
    return v;
}

void write_elem(vn_object *x, const AttrRec *a, long i, const vn_atom &v) {
    vn_common_symbols &c = syms();
    char *p = field(x, a, i);
    if (a->type == c.s_char) {
        // Narrow fields saturate instead of wrapping: 300 is stored as 255 and -5 as 0. The int32
        // case does the same, so 3000000000 becomes 2147483647.
        uint8_t b = (uint8_t)std::clamp<vn_int>(atom_getlong(&v), 0, 255);
        std::memcpy(p, &b, 1);
    } else if (a->type == c.s_long) {
        int64_t n = atom_getlong(&v);
        std::memcpy(p, &n, 8);
    } else if (a->type == c.s_int32) {
        int32_t n = (int32_t)std::clamp<vn_int>(atom_getlong(&v), INT32_MIN, INT32_MAX);
        std::memcpy(p, &n, 4);
    } else if (a->type == c.s_float64) {
        double d = atom_getfloat(&v);
        std::memcpy(p, &d, 8);
    } else if (a->type == c.s_sym) {
        vn_symbol *s = atom_getsym(&v);
        std::memcpy(p, &s, sizeof s);
    } else if (a->type == c.s_objtype) {
        vn_object *o = atom_getobj(&v);
        std::memcpy(p, &o, sizeof o);
    } else {
        std::memcpy(p, &v, sizeof v);
    }
}

long array_count(vn_object *x, const AttrRec *a) {
    if (!a->is_array) return 1;
    // Without a count field the array always has its full size.
    if (!a->offsetcount) return a->size;
    long n;
    std::memcpy(&n, reinterpret_cast<char *>(x) + a->offsetcount, sizeof n);
    // The count lies in the object's own record, where its code can write any number; limiting it
    // keeps reads inside the array.
    return std::clamp(n, 0L, a->size);
}

void clip(const AttrRec *a, vn_atom &v) {
    if (!(a->usemin || a->usemax)) return;
    if (v.a_type == VN_ATOM_FLOAT) {
        if (a->usemin && v.a_w.w_float < a->min) v.a_w.w_float = a->min;
        if (a->usemax && v.a_w.w_float > a->max) v.a_w.w_float = a->max;
    } else if (v.a_type == VN_ATOM_INT) {
        // Integers move to the nearest whole number inside the bounds: with a minimum of 0.5 a 0
        // becomes 1, and with a maximum of 10.5 an 11 becomes 10. Rounding the other way would
        // leave the range. Atoms that are not numbers pass unchanged.
        if (a->usemin && (double)v.a_w.w_long < a->min) v.a_w.w_long = float_to_int(std::ceil(a->min));
        if (a->usemax && (double)v.a_w.w_long > a->max) v.a_w.w_long = float_to_int(std::floor(a->max));
    }
}

// Parses a property's text; for a symbol property, several words make one symbol.
std::vector<vn_atom> parse_prop(vn_symbol *type, const char *text) {
    std::vector<std::vector<vn_atom>> msgs;
    std::vector<vn_atom> out;
    const char *t = text ? text : "";
    // Text that parses into several messages is joined into one list of atoms.
    if (parse_atoms(t, std::strlen(t), msgs, nullptr))
        for (auto &m : msgs) out.insert(out.end(), m.begin(), m.end());
    // The whole text becomes one symbol in two cases: a symbol property of several words, as
    // "Arial Bold", and text that is not empty but gave no atoms. Empty text gives an empty list.
    if ((type == syms().s_sym && out.size() > 1) || (out.empty() && *t)) {
        out.clear();
        vn_atom a;
        atom_setsym(&a, gensym(t));
        out.push_back(a);
    }
    return out;
}

bool is_attr_arg(const vn_atom &a) {
    // A lone "@" names nothing and counts as an ordinary value.
    return a.a_type == VN_ATOM_SYM && a.a_w.w_sym && a.a_w.w_sym->s_name[0] == '@' && a.a_w.w_sym->s_name[1];
}

// Calls f(name without '@', count, values) for each attribute argument in order.
template <class F>
void each_attr_arg(short argc, vn_atom *argv, F f) {
    if (argc <= 0 || !argv) return;
    // Atoms before the first name are passed over. For "5 @size 3 4 @name" f is called with size
    // and two values, then with name and none.
    long i = attr_args_offset(argc, argv);
    while (i < argc) {
        long j = i + 1;
        while (j < argc && !is_attr_arg(argv[j])) ++j;
        // With a count of 0 the value pointer may be one past the end of the list, so f must go by
        // the count.
        f(gensym(argv[i].a_w.w_sym->s_name + 1), j - i - 1, argv + i + 1);
        i = j;
    }
}

}  // namespace

// [SECTION] Properties and lookup, for the rest of the host

void props_set(std::vector<Prop> &props, vn_symbol *name, std::vector<vn_atom> atoms) {
    // A name has one entry at most; setting it again replaces the atoms and keeps its place.
    for (auto &p : props)
        if (p.name == name) {
            p.atoms = std::move(atoms);
            return;
        }
    props.push_back({name, std::move(atoms)});
}

const Prop *props_find(const std::vector<Prop> &props, vn_symbol *name) {
    // The result points into the vector and is good only until that changes; props_copy_out gives
    // a copy that lasts.
    for (auto &p : props)
        if (p.name == name) return &p;
    return nullptr;
}

vn_err props_copy_out(const Prop *p, long *argc, vn_atom **argv) {
    if (!argc || !argv) return VN_ERR_BAD_ARG;
    // On an error the caller's count and pointer stay as they were.
    if (!p) return VN_ERR_NOT_FOUND;
    long n = (long)p->atoms.size();
    vn_atom *list = nullptr;
    if (n) {
        // The list is always a new one, whatever the caller had in argv, and the caller frees it.
        // A property without atoms succeeds with a count of 0 and a null list.
        list = reinterpret_cast<vn_atom *>(sysmem_newptr(n * (long)sizeof(vn_atom)));
        if (!list) return VN_ERR_OUT_OF_MEM;
        std::copy(p->atoms.begin(), p->atoms.end(), list);
    }
    *argc = n;
    *argv = list;
    return VN_ERR_NONE;
}

char *attr_field(vn_object *x, vn_object *attr, vn_symbol *type, long elements) {
    AttrRec *a = as_attr(attr);
    // The type must match exactly, since the caller gets the raw bytes and nothing is converted.
    if (!object_is_live(x) || !a || !a->has_field || a->type != type) return nullptr;
    // An array must have room for the elements asked for; a single field answers only to a count
    // of 1.
    if (a->is_array ? a->size < elements : elements != 1) return nullptr;
    if (!field_ok(x, a, elements)) return nullptr;
    // This also writes: the array's count becomes the number asked for, before the caller has
    // filled the elements. Values written through the returned pointer are not clipped and no
    // client is told.
    if (a->is_array && a->offsetcount) std::memcpy(reinterpret_cast<char *>(x) + a->offsetcount, &elements, sizeof elements);
    return field(x, a, 0);
}

namespace {

AttrKeeper g_keeper;

// Nothing is watched until a keeper with both callbacks is set; the keeper then chooses by object
// and attribute name.
bool kept(vn_object *x, AttrRec *a) { return g_keeper.keeps && g_keeper.changed && g_keeper.keeps(x, a->name); }

// The value as a getter answers it; false when it cannot be read (then any set counts as a
// change).
bool read_value(vn_object *x, AttrRec *a, std::vector<vn_atom> &out) {
    // An empty list makes the getter supply its own, which is freed below on failure as well as on
    // success.
    long argc = 0;
    vn_atom *argv = nullptr;
    if (object_attr_getvalueof(x, a->name, &argc, &argv) != VN_ERR_NONE) {
        sysmem_freeptr(argv);
        return false;
    }
    out.assign(argv, argv + (argv ? argc : 0));
    sysmem_freeptr(argv);
    return true;
}

bool same_atoms(const std::vector<vn_atom> &a, const std::vector<vn_atom> &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The type counts as part of the value: an integer 1 and a float 1.0 are different.
        if (a[i].a_type != b[i].a_type) return false;
        switch (a[i].a_type) {
        case VN_ATOM_INT: if (a[i].a_w.w_long != b[i].a_w.w_long) return false; break;
        // NaN does not equal itself, so a value holding one is reported as changed at each set.
        case VN_ATOM_FLOAT: if (!(a[i].a_w.w_float == b[i].a_w.w_float)) return false; break;
        case VN_ATOM_SYM: if (a[i].a_w.w_sym != b[i].a_w.w_sym) return false; break;
        default: if (a[i].a_w.w_obj != b[i].a_w.w_obj) return false; break;
        }
    }
    return true;
}

// A kept attribute's value before a set, to tell a change from a set to the same value.
struct KeptValue {
    bool watched = false;
    bool known = false;
    std::vector<vn_atom> before;
    KeptValue(vn_object *x, AttrRec *a) : watched(kept(x, a)) {
        // The extra read, which may run the object's getter, is made only for watched attributes.
        if (watched) known = read_value(x, a, before);
    }
    void after(vn_object *x, AttrRec *a) {
        // The setter or a notified client may have freed the object.
        if (!watched || !object_is_live(x)) return;
        std::vector<vn_atom> now;
        // The value is read back instead of compared with the atoms that were passed in, so a
        // setter that corrects its input to the old value reports no change.
        if (known && read_value(x, a, now) && same_atoms(before, now)) return;
        g_keeper.changed(x, a->name);
    }
};

}  // namespace

// Replaces the former keeper; there is one for the whole host.
void attr_set_keeper(const AttrKeeper &keeper) { g_keeper = keeper; }

void attr_changed(vn_object *x, AttrRec *a) {
    // A UI box hears of its own attributes as the host does, through its notify (which hands
    // them to jbox_notify); its clients hear of them too.
    if (x->o_class->box) {
        const Method *m = x->o_class->methods.find(syms().s_notify);
        // The number of frees tells afterwards whether anything was freed during the call, so the
        // object is looked up only when it may be gone.
        uint64_t frees = object_free_count();
        // The cast assumes the host's fixed notify signature, so a method of another kind is not
        // called.
        if (m && m->kind == Kind::cant)
            reinterpret_cast<vn_notify_fn>(m->fn)(x, syms().s_nothing, syms().s_attr_modified, x, &a->ob);
        // The object's own notify may have freed it; its clients cannot be told through it then.
        if (frees != object_free_count() && !object_is_live(x)) return;
    }
    object_notify(x, syms().s_attr_modified, &a->ob);
}

AttrRec *class_attr_find(vn_class *c, vn_symbol *name) {
    if (!c) return nullptr;
    // A linear search by symbol address; class_addattr keeps each name unique within a class. A
    // null class gives null, which the callers use instead of testing the class themselves.
    for (AttrRec *a : c->attrs)
        if (a->name == name) return a;
    return nullptr;
}

bool class_attr_property(vn_class *c, vn_symbol *attr, vn_symbol *prop, std::vector<vn_atom> &out) {
    AttrRec *a = class_attr_find(c, attr);
    const Prop *p = a ? props_find(a->props, prop) : nullptr;
    if (!p) return false;
    // out is replaced only when the property exists, so a caller's default survives a false
    // answer.
    out = p->atoms;
    return true;
}

void class_mark_box(vn_class *c, long flags) {
    if (!c) return;
    // From here on attr_changed also calls the notify method of the class's objects.
    c->box = true;
    c->boxflags = flags;
}
bool class_is_box(vn_class *c) { return c && c->box; }
long class_box_flags(vn_class *c) { return c ? c->boxflags : 0; }

void attr_mark_host(vn_object *attr) {
    if (AttrRec *a = as_attr(attr)) a->host = true;
}

bool class_attr_own_getter(vn_class *c, vn_symbol *attr) {
    AttrRec *a = class_attr_find(c, attr);
    // A getter marked as the host's does not count, nor does the one for obsolete attributes,
    // which answers no value.
    return a && a->get && !a->host && a->get != object_attr_obsolete_getter;
}

long class_attr_flags(vn_class *c, vn_symbol *attr) {
    AttrRec *a = class_attr_find(c, attr);
    // -1 stands for an unknown attribute, because 0 is a valid set of flags.
    return a ? a->flags : -1;
}

vn_symbol *class_attr_type(vn_class *c, vn_symbol *attr, long *count) {
    AttrRec *a = class_attr_find(c, attr);
    // A single value reports 0, which tells it from an array of size 1.
    if (count) *count = a && a->is_array ? a->size : 0;
    return a ? a->type : nullptr;
}

}  // namespace vorn

using namespace vorn;

extern "C" {

// [SECTION] Making attributes and adding them to classes

VN_EXPORT vn_object *attr_offset_new(const char *name, vn_symbol *type, long flags, vn_attr_getter get,
                                     vn_attr_setter set, long offset) {
    AttrRec *a = make(name, type, flags, get, set);
    if (!a) return nullptr;
    // The offset is taken as given, since the class is not known yet; field_ok tests it at each
    // access, when the object's class gives the size.
    a->offset = offset;
    a->has_field = true;
    return &a->ob;
}

VN_EXPORT vn_object *attr_offset_array_new(const char *name, vn_symbol *type, long size, long flags,
                                           vn_attr_getter get, vn_attr_setter set, long offsetcount,
                                           long offset) {
    // Refused before a record is made, so there is nothing to release.
    if (size < 1) return nullptr;
    AttrRec *a = make(name, type, flags, get, set);
    if (!a) return nullptr;
    a->offset = offset;
    a->has_field = true;
    a->is_array = true;
    a->size = size;
    // An offset of 0 means that there is no count field, and the array counts as full.
    a->offsetcount = offsetcount;
    return &a->ob;
}

VN_EXPORT vn_object *attribute_new(const char *name, vn_symbol *type, long flags, vn_attr_getter get,
                                   vn_attr_setter set) {
    // With no field behind it, a read without a getter or a set without a setter answers
    // VN_ERR_GENERIC.
    AttrRec *a = make(name, type, flags, get, set);
    return a ? &a->ob : nullptr;
}

VN_EXPORT vn_err class_addattr(vn_class *c, vn_object *attr) {
    AttrRec *a = as_attr(attr);
    if (!c || !a) return VN_ERR_BAD_ARG;
    if (class_attr_find(c, a->name)) {
        // A duplicate is freed here, so the caller must not use the attribute after this error. On
        // success the class keeps it.
        object_free(attr);
        return VN_ERR_DUPLICATE;
    }
    // Sticky values are copied when an attribute is added: a later class_sticky reaches only
    // attributes added after it, and a sticky value replaces a property of the same name that the
    // attribute already had.
    for (auto &s : c->sticky) props_set(a->props, s.first, {s.second});
    c->attrs.push_back(a);
    return VN_ERR_NONE;
}

// [SECTION] Clip filters and properties

VN_EXPORT vn_err attr_addfilter_clip(vn_object *attr, double min, double max, short usemin, short usemax) {
    AttrRec *a = as_attr(attr);
    // A NaN bound would fail every comparison and never clip.
    if (!a || std::isnan(min) || std::isnan(max)) return VN_ERR_BAD_ARG;
    // The settings replace those of an earlier call, including a bound that is now switched off.
    a->usemin = usemin != 0;
    a->usemax = usemax != 0;
    a->min = min;
    a->max = max;
    return VN_ERR_NONE;
}

VN_EXPORT vn_err class_attr_addattr_parse(vn_class *c, const char *attrname, const char *propname,
                                          vn_symbol *type, long flags, const char *parsestr) {
    (void)flags;
    if (!c || !attrname || !propname) return VN_ERR_BAD_ARG;
    // The attribute has to be in the class already, so this comes after class_addattr.
    AttrRec *a = class_attr_find(c, gensym(attrname));
    if (!a) return VN_ERR_NOT_FOUND;
    props_set(a->props, gensym(propname), parse_prop(type, parsestr));
    return VN_ERR_NONE;
}

VN_EXPORT vn_err class_attr_addattr_format(vn_class *c, const char *attrname, const char *propname,
                                           vn_symbol *type, long flags, const char *fmt, ...) {
    (void)type;
    (void)flags;
    if (!c || !attrname || !propname || !fmt) return VN_ERR_BAD_ARG;
    AttrRec *a = class_attr_find(c, gensym(attrname));
    if (!a) return VN_ERR_NOT_FOUND;
    std::vector<vn_atom> atoms;
    va_list ap;
    va_start(ap, fmt);
    bool ok = true;
    // Each letter takes one argument and makes one atom: "sl" reads a symbol and then a long. The
    // arguments must have just these types, as va_arg cannot check them.
    for (const char *f = fmt; *f && ok; ++f) {
        vn_atom v;
        switch (*f) {
            case 's': atom_setsym(&v, va_arg(ap, vn_symbol *)); break;
            case 'l': atom_setlong(&v, va_arg(ap, long)); break;
            case 'd': atom_setfloat(&v, va_arg(ap, double)); break;
            // The size of the next argument is unknown after an unknown letter, so reading stops.
            // The continue skips the push and the loop ends on ok; no property is stored.
            default: ok = false; continue;
        }
        atoms.push_back(v);
    }
    va_end(ap);
    if (!ok) {
        console_error("attribute \"%s\": property \"%s\": unknown format \"%s\"", attrname, propname, fmt);
        return VN_ERR_BAD_ARG;
    }
    props_set(a->props, gensym(propname), std::move(atoms));
    return VN_ERR_NONE;
}

VN_EXPORT vn_err class_attr_getproperty(vn_class *c, vn_symbol *attrname, vn_symbol *propname, long *argc,
                                        vn_atom **argv) {
    AttrRec *a = class_attr_find(c, attrname);
    if (!a) return VN_ERR_NOT_FOUND;
    return props_copy_out(props_find(a->props, propname), argc, argv);
}

VN_EXPORT void class_sticky(vn_class *c, vn_symbol *stickyname, vn_symbol *name, vn_object *value) {
    (void)stickyname;
    if (!c || !name) return;
    vn_atom v;
    // Modules pass a symbol in the object slot; keep it as the symbol it is.
    if (is_symbol(value)) atom_setsym(&v, reinterpret_cast<vn_symbol *>(value));
    else atom_setobj(&v, value);
    // A name already sticky gets the new value in place, so an attribute receives it once.
    for (auto &s : c->sticky)
        if (s.first == name) {
            s.second = v;
            return;
        }
    c->sticky.emplace_back(name, v);
}

VN_EXPORT void class_sticky_clear(vn_class *c, vn_symbol *stickyname, vn_symbol *name) {
    (void)stickyname;
    if (!c) return;
    auto &s = c->sticky;
    // A null name removes all sticky entries. Attributes already in the class keep the copies they
    // received.
    s.erase(std::remove_if(s.begin(), s.end(), [&](auto &e) { return !name || e.first == name; }), s.end());
}

VN_EXPORT vn_err object_addattr_parse(vn_object *x, const char *attrname, vn_symbol *type, long flags,
                                      const char *parsestr) {
    (void)flags;
    if (!object_is_live(x) || !attrname) return VN_ERR_BAD_ARG;
    // Stored with this one object, apart from its class's attributes, and read back by
    // object_getattr_property. The name need not be an attribute of the class.
    props_set(host_of(x)->props, gensym(attrname), parse_prop(type, parsestr));
    return VN_ERR_NONE;
}

VN_EXPORT vn_err object_getattr_property(vn_object *x, vn_symbol *attrname, long *argc, vn_atom **argv) {
    if (!object_is_live(x)) return VN_ERR_INVALID_PTR;
    return props_copy_out(props_find(host_of(x)->props, attrname), argc, argv);
}

// [SECTION] Reading and writing values

VN_EXPORT vn_err object_attr_getvalueof(vn_object *x, vn_symbol *name, long *argc, vn_atom **argv) {
    if (!object_is_live(x) || !argc || !argv) return VN_ERR_BAD_ARG;
    AttrRec *a = class_attr_find(x->o_class, name);
    if (!a) return VN_ERR_NOT_FOUND;
    if (a->flags & VN_ATTR_GET_OPAQUE) return VN_ERR_GENERIC;
    // A getter answers alone: its error code and its list go to the caller untouched, and the
    // field is not looked at.
    if (a->get) return a->get(x, &a->ob, argc, argv);
    if (!a->has_field) return VN_ERR_GENERIC;
    long n = array_count(x, a);
    // The whole declared array must fit in the record, even when the current count is smaller.
    if (!field_ok(x, a, a->is_array ? a->size : 1)) return VN_ERR_GENERIC;
    // A list from the caller is filled as far as it reaches: 4 elements with room for 2 give the
    // first 2 and a count of 2. Without one a new list is made, which the caller frees; an empty
    // array gives a null list.
    if (*argc > 0 && *argv) {
        n = std::min(n, *argc);
    } else if (n == 0) {
        *argc = 0;
        *argv = nullptr;
        return VN_ERR_NONE;
    } else {
        *argv = reinterpret_cast<vn_atom *>(sysmem_newptr(n * (long)sizeof(vn_atom)));
        if (!*argv) return VN_ERR_OUT_OF_MEM;
    }
    for (long i = 0; i < n; ++i) (*argv)[i] = read_elem(x, a, i);
    *argc = n;
    return VN_ERR_NONE;
}

VN_EXPORT vn_err object_attr_setvalueof(vn_object *x, vn_symbol *name, long argc, vn_atom *argv) {
    if (!object_is_live(x) || argc < 0 || (argc > 0 && !argv)) return VN_ERR_BAD_ARG;
    AttrRec *a = class_attr_find(x->o_class, name);
    if (!a) return VN_ERR_NOT_FOUND;
    if (a->flags & VN_ATTR_SET_OPAQUE) return VN_ERR_GENERIC;
    // Clipping works on a copy, so the caller's atoms are not changed.
    std::vector<vn_atom> v(argv, argv + argc);
    // Setters receive values already clipped, in the same way as fields.
    for (auto &at : v) clip(a, at);
    // Has to stand before the setter or the write, because it reads the old value.
    KeptValue keptvalue(x, a);
    vn_err err;
    if (a->set) {
        err = a->set(x, &a->ob, (long)v.size(), v.empty() ? nullptr : v.data());
    } else if (!a->has_field) {
        err = VN_ERR_GENERIC;
    } else {
        // Atoms beyond an array's size are dropped, and a single field uses only the first atom.
        long n = a->is_array ? std::min<long>((long)v.size(), a->size) : 1;
        if (!field_ok(x, a, a->is_array ? a->size : 1)) return VN_ERR_GENERIC;
        if (v.empty() && !a->is_array) return VN_ERR_BAD_ARG;
        // All atoms are checked before the first is written, so a wrong type among them cannot
        // leave the array half set.
        for (long i = 0; i < n; ++i)
            if (!fits(a, v[(size_t)i])) return VN_ERR_BAD_ARG;  // nothing written
        for (long i = 0; i < n; ++i) write_elem(x, a, i, v[(size_t)i]);
        // Setting 2 values on an array of size 4 makes the count 2 and leaves the last two
        // elements' bytes alone; an empty list makes it 0.
        if (a->is_array && a->offsetcount) std::memcpy(reinterpret_cast<char *>(x) + a->offsetcount, &n, sizeof n);
        err = VN_ERR_NONE;
    }
    if (err == VN_ERR_NONE) {
        // Clients are told after each successful set, even to the same value; the keeper below
        // hears only of a change. Errors tell neither.
        attr_changed(x, a);
        keptvalue.after(x, a);
    }
    return err;
}

VN_EXPORT vn_err object_attr_setlong(vn_object *x, vn_symbol *name, vn_int v) {
    vn_atom a;
    atom_setlong(&a, v);
    return object_attr_setvalueof(x, name, 1, &a);
}
VN_EXPORT vn_err object_attr_setfloat(vn_object *x, vn_symbol *name, double v) {
    vn_atom a;
    atom_setfloat(&a, v);
    return object_attr_setvalueof(x, name, 1, &a);
}
VN_EXPORT vn_err object_attr_setsym(vn_object *x, vn_symbol *name, vn_symbol *v) {
    vn_atom a;
    atom_setsym(&a, v);
    return object_attr_setvalueof(x, name, 1, &a);
}

static bool first_value(vn_object *x, vn_symbol *name, vn_atom *out) {
    long argc = 0;
    vn_atom *argv = nullptr;
    if (object_attr_getvalueof(x, name, &argc, &argv) != VN_ERR_NONE) return false;
    // A getter may succeed with no values, which counts as no value here.
    bool ok = argc > 0 && argv;
    // The atom is copied out before the list is freed.
    if (ok) *out = argv[0];
    sysmem_freeptr(argv);
    return ok;
}

VN_EXPORT vn_err object_attr_obsolete_getter(vn_object *, vn_object *, long *argc, vn_atom **argv) {
    if (!argc || !argv) return VN_ERR_BAD_ARG;
    *argc = 0;
    return VN_ERR_NONE;
}

// The value is dropped but the set succeeds, so "attr_modified" is still sent.
VN_EXPORT vn_err object_attr_obsolete_setter(vn_object *, vn_object *, long, vn_atom *) { return VN_ERR_NONE; }

VN_EXPORT vn_err object_attr_setobj(vn_object *x, vn_symbol *name, vn_object *v) {
    vn_atom a;
    atom_setobj(&a, v);
    return object_attr_setvalueof(x, name, 1, &a);
}

VN_EXPORT vn_int object_attr_getlong(vn_object *x, vn_symbol *name) {
    vn_atom a;
    // An attribute that cannot be read gives 0, just like one whose value is 0;
    // object_attr_getvalueof tells them apart.
    return first_value(x, name, &a) ? atom_getlong(&a) : 0;
}
VN_EXPORT double object_attr_getfloat(vn_object *x, vn_symbol *name) {
    vn_atom a;
    return first_value(x, name, &a) ? atom_getfloat(&a) : 0;
}
VN_EXPORT vn_symbol *object_attr_getsym(vn_object *x, vn_symbol *name) {
    vn_atom a;
    return first_value(x, name, &a) ? atom_getsym(&a) : syms().s_nothing;
}

VN_EXPORT vn_err object_attr_touch(vn_object *x, vn_symbol *name) {
    if (!object_is_live(x)) return VN_ERR_INVALID_PTR;
    AttrRec *a = class_attr_find(x->o_class, name);
    if (!a) return VN_ERR_NOT_FOUND;
    // Notifying may free the object, so it is tested again before the keeper is asked about it.
    attr_changed(x, a);
    // Touched: changed in a way the host did not see, so no value to compare with.
    if (object_is_live(x) && kept(x, a)) g_keeper.changed(x, a->name);
    return VN_ERR_NONE;
}

// [SECTION] Attribute arguments of typed text

VN_EXPORT long attr_args_offset(short argc, vn_atom *argv) {
    if (argc <= 0 || !argv) return 0;
    for (short i = 0; i < argc; ++i)
        if (is_attr_arg(argv[i])) return i;
    // Without any name the answer is argc: all atoms are plain arguments.
    return argc;
}

VN_EXPORT void attr_args_process(vn_object *x, short argc, vn_atom *argv) {
    if (!object_is_live(x)) return;
    each_attr_arg(argc, argv, [&](vn_symbol *name, long n, vn_atom *vals) {
        if (!class_attr_find(x->o_class, name)) {
            console_line(Level::error, x, "no attribute \"%s\"", name->s_name);
            // Leaves only this call of the lambda, so the arguments after an unknown name are
            // still applied.
            return;
        }
        object_attr_setvalueof(x, name, n, vals);
    });
}

VN_EXPORT void attr_args_dictionary(vn_dictionary *d, short argc, vn_atom *argv) {
    // Names are not checked against a class here; the entries go into the dictionary as typed,
    // without the "@".
    each_attr_arg(argc, argv, [&](vn_symbol *name, long n, vn_atom *vals) { dictionary_appendatoms(d, name, n, vals); });
}

VN_EXPORT void attr_dictionary_process(vn_object *x, vn_dictionary *d) {
    if (!object_is_live(x)) return;
    for (const DictEntry &e : dictionary_entries(d)) {
        // Keys that are no attribute of the class are skipped without a message, unlike in
        // attr_args_process, so a dictionary may hold other entries too.
        if (!class_attr_find(x->o_class, e.key)) continue;
        // The set takes atoms that are not const, so it gets a copy instead of the dictionary's
        // own.
        std::vector<vn_atom> v = e.atoms;
        object_attr_setvalueof(x, e.key, (long)v.size(), v.empty() ? nullptr : v.data());
    }
}

}  // extern "C"
