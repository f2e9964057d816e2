// classes.cpp: classes, methods and their registry, namespaces, commands and class extras.
//
// Index of this file:
// [SECTION] Namespaces, method records and forms
// [SECTION] Method tables
// [SECTION] Classes as the host and tests see them
// [SECTION] Commands
// [SECTION] Making classes and adding methods (C interface)
// [SECTION] Flags, namespaces and class extras
#include "vorn/runtime/internal.h"

#include <cstdarg>
#include <map>

namespace vorn {
namespace {

// [SECTION] Namespaces, method records and forms

std::map<vn_symbol *, std::vector<vn_class *>> &namespaces() {
    // Built on first use and never deleted, so a class can be registered while other static
    // objects are still being constructed, and lookups still work while the process exits.
    static auto *m = new std::map<vn_symbol *, std::vector<vn_class *>>;
    return *m;
}

// Every class lives as long as the host; the list keeps them (and what they own) reachable.
vn_class *keep(vn_class *c) {
    static auto *all = new std::vector<vn_class *>;
    all->push_back(c);
    return c;
}

// What class_addmethod makes for a new selector and stores in the class's registry. The object
// header comes first, so a pointer to ob is also the address of the whole record.
struct MethodObj {
    vn_object ob;
    vn_symbol *name;
};

vn_class *method_class() {
    static vn_class *c = host_class("method", nullptr, sizeof(MethodObj));
    return c;
}

// Reads forms up to VN_ARG_END; false when the list is longer than any form we support.
bool read_forms(va_list ap, std::vector<int> &forms) {
    // The limit of 16 reads counts the terminator: 15 forms and VN_ARG_END pass, while 16 forms
    // fail even if the terminator comes next.
    for (int i = 0; i < 16; ++i) {
        int f = va_arg(ap, int);
        if (f == VN_ARG_END) return true;
        forms.push_back(f);
    }
    return false;
}

// Picks the kind that tells callers which signature fn may be cast to. One to four longs,
// defaulted or not, share one kind: {VN_ARG_LONG, VN_ARG_DEFLONG} gives Kind::longs with nlongs 2.
// Other forms must stand alone, so {VN_ARG_LONG, VN_ARG_SYM} and a list of five longs both return
// false, and class_addmethod then refuses the method.
bool classify(const std::vector<int> &forms, Method &m) {
    if (forms.empty()) {
        m.kind = Kind::none;
        return true;
    }
    bool all_longs = forms.size() <= 4;
    for (int f : forms) all_longs = all_longs && (f == VN_ARG_LONG || f == VN_ARG_DEFLONG);
    if (all_longs) {
        m.kind = Kind::longs;
        m.nlongs = (uint8_t)forms.size();
        return true;
    }
    if (forms.size() != 1) return false;
    switch (forms[0]) {
        case VN_ARG_FLOAT: m.kind = Kind::flt; return true;
        case VN_ARG_SYM:
        case VN_ARG_DEFSYM: m.kind = Kind::sym; return true;
        case VN_ARG_GIMME: m.kind = Kind::gimme; return true;
        case VN_ARG_CANT: m.kind = Kind::cant; return true;
        default: return false;
    }
}

}  // namespace

// [SECTION] Method tables

void MethodTable::rehash(size_t cap) {
    // A slot holds an index into methods, or -1 when free. cap must be a power of two, since cap -
    // 1 serves as the mask, and must exceed the number of methods, or the probe below would find
    // no free slot and never end.
    slots.assign(cap, -1);
    for (size_t k = 0; k < methods.size(); ++k) {
        size_t mask = cap - 1;
        size_t i = hash(methods[k].sel) & mask;
        while (slots[i] >= 0) i = (i + 1) & mask;
        slots[i] = (int32_t)k;
    }
}

// A selector occurs once in the table. Replacing a method overwrites its record in place, so the
// slots need no change; a new one is appended and then indexed.
void MethodTable::add(Method m) {
    if (Method *old = find_mut(m.sel)) {
        m.mobj = old->mobj;  // the registry's method object, and its properties, stay
        *old = std::move(m);
    } else {
        methods.push_back(std::move(m));
        // Keeps the slots at most half full, so a probe meets a free one. The first method makes
        // 16 slots; the eighth still fits (16 > 16 is false), and the ninth (18 > 16) doubles them
        // to 32. rehash indexes the new method too, so just the other branch has to place it.
        if (methods.size() * 2 > slots.size()) rehash(slots.empty() ? 16 : slots.size() * 2);
        else {
            size_t mask = slots.size() - 1;
            size_t i = hash(methods.back().sel) & mask;
            while (slots[i] >= 0) i = (i + 1) & mask;
            slots[i] = (int32_t)(methods.size() - 1);
        }
    }
    ++g_wiring;
    // Worked out again after every add, because the method just added may have replaced this one
    // with another form. The cast is valid just for a single long, so with two longs, or a float,
    // int_fn goes back to null.
    const Method *i = find(syms().s_int);
    int_fn = i && i->kind == Kind::longs && i->nlongs == 1
                 ? reinterpret_cast<void (*)(vn_object *, vn_int)>(i->fn)
                 : nullptr;
}

// [SECTION] Classes as the host and tests see them

vn_class *host_class(const char *name, vn_freer freer, long size) {
    auto *c = new vn_class;
    c->name = gensym(name);
    c->freer = freer;
    c->size = size;
    c->internal = true;
    return keep(c);
}

// Unlike class_new, this takes no form list: the creator is recorded as VN_ARG_GIMME, and bad
// arguments return null without a console line.
vn_class *class_make(const char *name, vn_creator creator, vn_freer freer, long size) {
    if (!name || size < (long)sizeof(vn_object)) return nullptr;
    auto *c = new vn_class;
    c->name = gensym(name);
    c->creator = reinterpret_cast<vn_method>(creator);
    c->creator_form = VN_ARG_GIMME;
    c->freer = freer;
    c->size = size;
    return keep(c);
}

std::vector<vn_symbol *> class_method_names(vn_class *c) {
    std::vector<vn_symbol *> out;
    if (c)
        for (auto &m : c->methods.methods) out.push_back(m.sel);
    return out;
}

std::vector<vn_symbol *> class_attr_names(vn_class *c) {
    std::vector<vn_symbol *> out;
    if (c)
        for (auto *a : c->attrs) out.push_back(a->name);
    return out;
}

bool class_has_method(vn_class *c, vn_symbol *sel) { return c && c->methods.find(sel); }

// An empty result means either no such method or a method added without forms; class_has_method
// tells the two apart.
std::vector<int> class_method_forms(vn_class *c, vn_symbol *sel) {
    const Method *m = c ? c->methods.find(sel) : nullptr;
    return m ? m->forms : std::vector<int>{};
}

// On success out is overwritten, not appended to; on failure it is left as it was.
bool class_method_property(vn_class *c, vn_symbol *sel, vn_symbol *prop, std::vector<vn_atom> &out) {
    const Method *m = c ? c->methods.find(sel) : nullptr;
    if (!m || !m->mobj) return false;
    const Prop *p = props_find(host_of(m->mobj)->props, prop);
    if (!p) return false;
    out = p->atoms;
    return true;
}

std::vector<vn_class *> classes_in(vn_symbol *name_space) {
    // Uses find rather than operator[], so asking about an unknown namespace does not create it.
    auto it = namespaces().find(name_space);
    return it == namespaces().end() ? std::vector<vn_class *>{} : it->second;
}

// [SECTION] Commands

const Command *class_find_command(vn_class *c, vn_symbol *cmd) {
    // The result points into the class's own list, so don't hold it across class_addcommand, which
    // can rewrite or move the entries.
    if (!c) return nullptr;
    for (auto &k : c->commands)
        if (k.name == cmd) return &k;
    return nullptr;
}

std::vector<vn_symbol *> class_command_names(vn_class *c) {
    std::vector<vn_symbol *> out;
    if (c)
        for (auto &k : c->commands) out.push_back(k.name);
    return out;
}

bool class_has_command(vn_class *c, vn_symbol *cmd) { return class_find_command(c, cmd) != nullptr; }

// Returns -1 when the object is not live or its class lacks the command. Otherwise an
// "updatecommand" method of kind cant decides, and the command's enabler is asked just when there
// is no such method.
long command_enabled(vn_object *x, vn_symbol *cmd) {
    if (!object_is_live(x) || !class_find_command(x->o_class, cmd)) return -1;
    const Method *m = x->o_class->methods.find(gensym("updatecommand"));
    if (m && m->kind == Kind::cant) {
        // Starts at 0, so a method that leaves the cell alone reports the command as disabled.
        long cell = 0;
        reinterpret_cast<vn_updatecommand_fn>(m->fn)(x, cmd, &cell);
        return cell;
    }
    // Starts at 1 because object_commandenabled leaves the cell untouched for a command without an
    // enabler, which therefore counts as enabled.
    long cell = 1;
    object_commandenabled(x, cmd, &cell);
    return cell;
}

// False means nothing ran and result was not written; the command's own return value comes back
// through result. The enabler is not consulted here.
bool command_run(vn_object *x, vn_symbol *cmd, long *result) {
    const Command *k = object_is_live(x) ? class_find_command(x->o_class, cmd) : nullptr;
    if (!k || !k->fn) return false;
    // Both scopes last until the function returns, so they cover the whole call to k->fn and end
    // in reverse order.
    ActingScope acting(x);
    DeliveryScope delivering(Delivered::command, x, cmd, 0, nullptr);
    long r = k->fn(x, cmd);
    if (result) *result = r;
    return true;
}

// The state is kept per object, not per class, and cmd is not checked against the class's
// commands. A command never set reads as 0 in command_checked.
void command_set_checked(vn_object *x, vn_symbol *cmd, long checked) {
    ObjHost *h = host_of(x);
    if (!h) return;
    for (auto &c : h->checks)
        if (c.first == cmd) {
            c.second = checked;
            return;
        }
    h->checks.emplace_back(cmd, checked);
}

long command_checked(vn_object *x, vn_symbol *cmd) {
    ObjHost *h = host_of(x);
    if (!h) return 0;
    for (auto &c : h->checks)
        if (c.first == cmd) return c.second;
    return 0;
}

}  // namespace vorn

using namespace vorn;

extern "C" {

// [SECTION] Making classes and adding methods (C interface)

VN_EXPORT vn_class *class_new(const char *name, vn_method creator, vn_freer freer, long size,
                              vn_method menufn, long options, ...) {
    (void)menufn;
    (void)options;
    if (!name || !creator) return nullptr;
    // The cast keeps the comparison signed. Against a plain sizeof, where long is no wider than
    // size_t, a size of -1 would convert to a huge value and pass.
    if (size < (long)sizeof(vn_object)) {
        console_error("class %s: record size %ld is smaller than the object header", name, size);
        return nullptr;
    }
    std::vector<int> forms;
    va_list ap;
    va_start(ap, options);
    bool ok = read_forms(ap, forms);
    va_end(ap);
    // An empty list counts as VN_ARG_CANT, so a creator declared with just the terminator is
    // accepted.
    int form = forms.empty() ? VN_ARG_CANT : forms[0];
    if (!ok || forms.size() > 1 || (form != VN_ARG_GIMME && form != VN_ARG_CANT)) {
        console_error("class %s: a creator takes VN_ARG_GIMME or VN_ARG_CANT", name);
        return nullptr;
    }
    auto *c = new vn_class;
    c->name = gensym(name);
    c->creator = creator;
    c->creator_form = form;
    c->freer = freer;
    c->size = size;
    return keep(c);
}

VN_EXPORT vn_err class_addmethod(vn_class *c, vn_method m, const char *name, ...) {
    if (!c || !m || !name) return VN_ERR_BAD_ARG;
    Method rec;
    va_list ap;
    va_start(ap, name);
    bool ok = read_forms(ap, rec.forms);
    va_end(ap);
    if (!ok || !classify(rec.forms, rec)) {
        console_error("class %s: method \"%s\" has argument forms the host does not support",
                      c->name->s_name, name);
        return VN_ERR_BAD_ARG;
    }
    rec.sel = gensym(name);
    rec.fn = m;
    // Must be asked before add, after which the selector is found either way. For a replacement
    // rec.mobj is not set here; add carries the old one over.
    bool is_new = !c->methods.find(rec.sel);
    if (is_new) {
        if (!c->registry) c->registry = hashtab_owning();
        auto *mo = host_new<MethodObj>(method_class());
        // If no method object could be made, the method is still added and class_method_property
        // returns false for it.
        if (mo) {
            mo->name = rec.sel;
            rec.mobj = &mo->ob;
            if (c->registry) hashtab_store(c->registry, rec.sel, &mo->ob);
        }
    }
    c->methods.add(std::move(rec));
    return VN_ERR_NONE;
}

// [SECTION] Flags, namespaces and class extras

VN_EXPORT void class_setflags(vn_class *c, long flags) {
    // Flags accumulate: setting 1 and then 2 leaves 3, and no call here clears a bit.
    if (c) c->flags |= flags;
}
VN_EXPORT long class_getflags(vn_class *c) { return c ? c->flags : 0; }

// Keeps class names unique within a namespace. Registering the same class again succeeds without a
// second entry, while a different class of the same name gets VN_ERR_DUPLICATE. One class may be
// in several namespaces.
VN_EXPORT vn_err class_register(vn_symbol *name_space, vn_class *c) {
    if (!name_space || !c) return VN_ERR_BAD_ARG;
    auto &list = namespaces()[name_space];
    for (vn_class *k : list)
        if (k->name == c->name) return k == c ? VN_ERR_NONE : VN_ERR_DUPLICATE;
    list.push_back(c);
    c->namespaces.push_back(name_space);
    return VN_ERR_NONE;
}

VN_EXPORT vn_symbol *class_nameget(vn_class *c) { return c ? c->name : syms().s_nothing; }

VN_EXPORT vn_class *class_findbyname(vn_symbol *name_space, vn_symbol *classname) {
    auto it = namespaces().find(name_space);
    if (it == namespaces().end()) return nullptr;
    for (vn_class *k : it->second)
        if (k->name == classname) return k;
    return nullptr;
}

VN_EXPORT vn_err class_addcommand(vn_class *c, vn_command_fn fn, vn_enabler_fn enabler, long flags,
                                  const char *name) {
    if (!c || !fn || !name) return VN_ERR_BAD_ARG;
    vn_symbol *s = gensym(name);
    for (auto &k : c->commands)
        if (k.name == s) {
            k = Command{s, fn, enabler, flags};
            return VN_ERR_NONE;
        }
    c->commands.push_back(Command{s, fn, enabler, flags});
    return VN_ERR_NONE;
}

// VN_ERR_NONE does not mean that enabled was written: without an enabler it keeps the caller's
// value, so set a default first.
VN_EXPORT vn_err object_commandenabled(vn_object *owner, vn_symbol *command, long *enabled) {
    const Command *k = object_is_live(owner) ? class_find_command(owner->o_class, command) : nullptr;
    if (!k) return VN_ERR_NOT_FOUND;
    if (k->enabler) {
        long e = k->enabler(owner, command);
        if (enabled) *enabled = e;
    }
    return VN_ERR_NONE;
}

VN_EXPORT void jmenu_command_setstate(vn_object *owner, vn_symbol *command, long checked) {
    // Any nonzero value is stored as 1, so a checked of 5 reads back as 1.
    if (object_is_live(owner) && command) command_set_checked(owner, command, checked != 0);
}

VN_EXPORT vn_object *class_extra_lookup(vn_class *c, vn_symbol *key) {
    if (!c || !key) return nullptr;
    if (key == syms().s_methods) {
        // The registry is made on demand here as well, so a class without methods yet still yields
        // a table, and class_addmethod later fills that same one.
        if (!c->registry) c->registry = hashtab_owning();
        return c->registry;
    }
    for (auto &e : c->extras)
        if (e.first == key) return e.second;
    return nullptr;
}

// The class takes over data: storing another object under the same key frees the earlier one, so
// callers must not keep using it. Storing null frees it too and leaves the key in place, which
// class_extra_lookup reports just like a missing key.
VN_EXPORT vn_err class_extra_store(vn_class *c, vn_symbol *key, vn_object *data) {
    if (!c || !key) return VN_ERR_BAD_ARG;
    if (key == syms().s_methods) return VN_ERR_DUPLICATE;  // the registry is the host's
    for (auto &e : c->extras)
        if (e.first == key) {
            // The pointer comparison matters when the same object is stored twice; without it the
            // object would be freed and then kept.
            if (e.second != data && e.second) object_free(e.second);
            e.second = data;
            return VN_ERR_NONE;
        }
    c->extras.emplace_back(key, data);
    return VN_ERR_NONE;
}

}  // extern "C"
