// patcher.cpp: patchers, boxes typed as text or built from dictionaries, watch printers.
//
// Index of this file:
// [SECTION] Host classes of patchers and boxes
// [SECTION] Open patchers
// [SECTION] Creating boxes
// [SECTION] Freeing and watching boxes
#include "vorn/patcher/patcher.h"

#include "vorn/patcher/hostboxes.h"

#include <algorithm>

namespace vorn {
namespace {

// [SECTION] Host classes of patchers and boxes

struct patcher_rec {
    vn_object ob;
    Patcher *state;
};
struct patcherbox_rec {
    vn_object ob;
    Box *state;
};

vn_class *g_patcher_class = nullptr;
vn_class *g_patcherbox_class = nullptr;

// The C++ state is owned by the list of open patchers; the host records only point at it.
void *patcher_rec_new(vn_symbol *, long, vn_atom *) { return object_alloc(g_patcher_class); }
void *patcherbox_rec_new(vn_symbol *, long, vn_atom *) {
    return object_alloc(g_patcherbox_class);
}

std::vector<std::unique_ptr<Patcher>> g_patchers;  // in creation order
Patcher *g_current = nullptr;

vn_common_symbols *syms() { return common_symbols_gettable(); }

}  // namespace

void patcher_setup() {
    g_patcher_class = class_make("patcher", patcher_rec_new, nullptr, sizeof(patcher_rec));
    g_patcherbox_class =
        class_make("patcherbox", patcherbox_rec_new, nullptr, sizeof(patcherbox_rec));
}

Box *box_of_wrapper(vn_object *wrapper) {
    if (!wrapper || object_class(wrapper) != g_patcherbox_class) return nullptr;
    return reinterpret_cast<patcherbox_rec *>(wrapper)->state;
}

// [SECTION] Open patchers

Patcher *patcher_new() {
    auto p = std::make_unique<Patcher>();
    p->obj = static_cast<vn_object *>(patcher_rec_new(nullptr, 0, nullptr));
    if (!p->obj) return nullptr;
    reinterpret_cast<patcher_rec *>(p->obj)->state = p.get();
    g_patchers.push_back(std::move(p));
    return g_patchers.back().get();
}

void patcher_free(Patcher *p) {
    while (!p->boxes.empty()) box_free(p->boxes.back().get());
    object_free(p->obj);
    if (g_current == p) g_current = nullptr;
    auto it = std::find_if(g_patchers.begin(), g_patchers.end(),
                           [p](const std::unique_ptr<Patcher> &q) { return q.get() == p; });
    if (it != g_patchers.end()) g_patchers.erase(it);
}

void patcher_free_all() {
    while (!g_patchers.empty()) patcher_free(g_patchers.back().get());
}

Patcher *patcher_current() { return g_current; }
void patcher_set_current(Patcher *p) { g_current = p; }

Box *patcher_find(Patcher *p, const std::string &name) {
    if (!p || name.empty()) return nullptr;
    for (auto &b : p->boxes)
        if (b->varname == name) return b.get();
    return nullptr;
}

Box *box_find(const std::string &name) {
    if (Box *b = patcher_find(g_current, name)) return b;
    for (auto it = g_patchers.rbegin(); it != g_patchers.rend(); ++it)
        if (it->get() != g_current)
            if (Box *b = patcher_find(it->get(), name)) return b;
    return nullptr;
}

Box *box_of_object(vn_object *x) {
    if (!x) return nullptr;
    for (auto &p : g_patchers)
        for (auto &b : p->boxes)
            if (b->inner == x) return b.get();
    return nullptr;
}

vn_rect patcher_next_rect(Patcher *p) {
    return vn_rect{100, 100 + 30.0 * (double)p->stacked, 120, 22};
}

std::string atoms_to_boxtext(const std::vector<vn_atom> &atoms) {
    if (atoms.empty()) return "";
    std::string t = messages_to_text({atoms});
    // The writer wraps long messages and ends each with ';': a box text is one line.
    std::replace(t.begin(), t.end(), '\n', ' ');
    while (!t.empty() && (t.back() == ' ' || t.back() == ';')) t.pop_back();
    return t;
}

// [SECTION] Creating boxes

namespace {

// Makes the wrapper, runs the creator inside the creation scope (and with `bind` bound to
// the creation-dictionary symbol when given), and keeps the box in the patcher.
Box *box_create(Patcher *p, const std::string &name, vn_class *c, const std::string &text,
                long argc, vn_atom *argv, vn_dictionary *bind, const vn_rect &rect,
                std::string *error) {
    if (!name.empty() && patcher_find(p, name)) {
        *error = "the name \"" + name + "\" is already in use";
        return nullptr;
    }
    auto b = std::make_unique<Box>();
    b->wrapper = static_cast<vn_object *>(patcherbox_rec_new(nullptr, 0, nullptr));
    if (!b->wrapper) {
        *error = "out of memory";
        return nullptr;
    }
    reinterpret_cast<patcherbox_rec *>(b->wrapper)->state = b.get();
    b->cls = class_nameget(c);
    b->text = text;
    b->varname = name;
    b->rect = rect;
    b->patcher = p;
    if (!name.empty()) object_set_scriptname(b->wrapper, name);

    vn_symbol *dsym = syms()->s_dictionary;
    {
        CreationScope scope(c, b->wrapper, p->obj, name);
        vn_object *old = dsym->s_thing;
        if (bind) dsym->s_thing = bind;
        b->inner = object_new_typed(syms()->s_box, b->cls, argc, argv);
        if (bind) dsym->s_thing = old;
    }
    if (!b->inner) {
        object_free(b->wrapper);
        *error = "could not create \"" + text + "\"";
        return nullptr;
    }
    // A creator may answer an object other than the first one it allocated.
    object_obex_store(b->inner, syms()->s_obex_box, b->wrapper);
    object_obex_store(b->inner, syms()->s_obex_patcher, p->obj);
    if (!name.empty()) object_set_scriptname(b->inner, name);
    p->stacked++;
    p->boxes.push_back(std::move(b));
    return p->boxes.back().get();
}

vn_class *box_class(const std::vector<vn_atom> &atoms, std::string *error) {
    if (atoms.empty()) {
        *error = "no class given";
        return nullptr;
    }
    if (atoms[0].a_type != VN_ATOM_SYM) {
        *error = "\"" + atom_to_text(atoms[0]) + "\" is not a class name";
        return nullptr;
    }
    vn_class *c = class_findbyname(syms()->s_box, atoms[0].a_w.w_sym);
    if (!c) *error = "no class \"" + std::string(atoms[0].a_w.w_sym->s_name) + "\"";
    return c;
}

struct DictGuard {
    vn_dictionary *d;
    ~DictGuard() {
        if (d) object_free(d);
    }
};

}  // namespace

Box *box_new_dictionary(Patcher *p, const std::string &name, vn_symbol *cls,
                        const std::string &text, vn_dictionary *d, const vn_rect &rect,
                        std::string *error) {
    vn_class *c = class_findbyname(syms()->s_box, cls);
    if (!c) {
        *error = "no class \"" + std::string(cls->s_name) + "\"";
        return nullptr;
    }
    vn_atom a;
    atom_setobj(&a, d);
    return box_create(p, name, c, text, 1, &a, nullptr, rect, error);
}

Box *box_new_text(Patcher *p, const std::string &name, const std::vector<vn_atom> &atoms,
                  std::string *error) {
    vn_class *c = box_class(atoms, error);
    if (!c) return nullptr;
    std::string text = atoms_to_boxtext(atoms);
    vn_rect rect = patcher_next_rect(p);
    std::vector<vn_atom> args(atoms.begin() + 1, atoms.end());
    if (!(class_getflags(c) & VN_CLASS_FLAG_NEWDICTIONARY))
        return box_create(p, name, c, text, (long)args.size(), args.data(), nullptr, rect, error);

    // Built from a dictionary: the class's defaults, then the typed @ attributes, then where
    // the box stands.
    DictGuard g{dictionary_new()};
    if (!g.d) {
        *error = "out of memory";
        return nullptr;
    }
    vn_symbol *dflt = gensym("default");
    for (vn_symbol *attr : class_attr_names(c)) {
        std::vector<vn_atom> v;
        if (class_attr_property(c, attr, dflt, v))
            dictionary_appendatoms(g.d, attr, (long)v.size(), v.data());
    }
    attr_args_dictionary(g.d, (short)std::min<size_t>(args.size(), 32767), args.data());
    vn_atom r[4];
    atom_setfloat(&r[0], rect.x);
    atom_setfloat(&r[1], rect.y);
    atom_setfloat(&r[2], rect.width);
    atom_setfloat(&r[3], rect.height);
    dictionary_appendatoms(g.d, gensym("patching_rect"), 4, r);
    return box_new_dictionary(p, name, class_nameget(c), text, g.d, rect, error);
}

Box *box_new_restored(Patcher *p, const std::string &name, const std::vector<vn_atom> &atoms,
                      vn_dictionary *d, const vn_rect &rect, std::string *error) {
    vn_class *c = box_class(atoms, error);
    if (!c) return nullptr;
    std::vector<vn_atom> args(atoms.begin() + 1, atoms.end());
    return box_create(p, name, c, atoms_to_boxtext(atoms), (long)args.size(), args.data(), d,
                      rect, error);
}

// [SECTION] Freeing and watching boxes

void box_free(Box *b) {
    Patcher *p = b->patcher;
    // Reverse creation order: printers, then the object, then the wrapper made before it.
    for (auto it = b->printers.rbegin(); it != b->printers.rend(); ++it) object_free(*it);
    b->printers.clear();
    if (b->inner) object_free(b->inner);
    b->inner = nullptr;
    object_free(b->wrapper);
    auto it = std::find_if(p->boxes.begin(), p->boxes.end(),
                           [b](const std::unique_ptr<Box> &q) { return q.get() == b; });
    if (it != p->boxes.end()) p->boxes.erase(it);
}

bool box_watch(Box *b) {
    if (!b->printers.empty()) return false;
    std::string name = b->varname.empty() ? b->cls->s_name : b->varname;
    long n = object_outlet_count(b->inner);
    for (long k = 0; k < n; k++) {
        vn_object *pr = printer_new(name + "." + std::to_string(k));
        if (!pr) break;
        b->printers.push_back(pr);
        connect(b->inner, k, pr, 0);
    }
    return true;
}

}  // namespace vorn
