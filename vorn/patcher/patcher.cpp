// patcher.cpp: patchers, boxes typed as text or built from dictionaries, watch printers.
//
// Index of this file:
// [SECTION] Host classes of patchers and boxes
// [SECTION] Open patchers
// [SECTION] Creating boxes
// [SECTION] Freeing and watching boxes
#include "vorn/patcher/patcher.h"

#include "vorn/patcher/hostboxes.h"
#include "vorn/patcher/patcherpicture.h"
#include "vorn/patcher/views.h"
#include "vorn/runtime/hostguards.h"

#include <algorithm>
#include <malloc.h>
#include <cmath>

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

std::vector<std::unique_ptr<Patcher>> g_patchers;  // in creation order
Patcher *g_current = nullptr;
uint64_t g_changed_serial = 0;

// The C++ state is owned by the list of open patchers; the host records only point at it.
Patcher *patcher_make() {
    auto p = std::make_unique<Patcher>();
    p->obj = object_alloc(g_patcher_class);
    if (!p->obj) return nullptr;
    reinterpret_cast<patcher_rec *>(p->obj)->state = p.get();
    g_patchers.push_back(std::move(p));
    return g_patchers.back().get();
}

void patcher_forget(Patcher *p) {
    if (g_current == p) g_current = nullptr;
    auto it = std::find_if(g_patchers.begin(), g_patchers.end(),
                           [p](const std::unique_ptr<Patcher> &q) { return q.get() == p; });
    if (it != g_patchers.end()) g_patchers.erase(it);
}

// Clients hear of the end first, while every box and view is still there to be asked (a window
// owner reads its rectangle); they are then let go, so that the host's own free notification
// after this freer reaches no one twice.
void patcher_rec_free(vn_object *x) {
    Patcher *p = reinterpret_cast<patcher_rec *>(x)->state;
    if (!p) return;
    object_notify(x, syms()->s_free, nullptr);
    object_detach_clients(x);
    p->going = true;
    while (!p->boxes.empty()) box_free(p->boxes.back().get());
    while (!p->views.empty()) {
        vn_object *v = p->views.back()->obj;
        p->views.pop_back();
        object_free(v);
    }
    reinterpret_cast<patcher_rec *>(x)->state = nullptr;
    patcher_forget(p);
}

double dict_number(vn_dictionary *d, const char *key, double dflt) {
    double v;
    return dictionary_getfloat(d, gensym(key), &v) == VN_ERR_NONE ? v : dflt;
}

// The box the host works for now, whose window this is: the innermost acting object that is a
// box of an open patcher (or the box being created).
std::string acting_box_name() {
    for (const ActingScope *a = acting_innermost(); a; a = a->outer) {
        Box *b = box_of_object(a->x);
        if (!b) b = box_of_wrapper(a->x);
        if (b && b->patcher) return b->varname;
    }
    return {};
}

// object_new_typed(nobox, patcher, 1, [dictionary]): a patcher made by code, without a view
// until it is sent the open-window message.
void *patcher_typed_new(vn_symbol *, long argc, vn_atom *argv) {
    Patcher *p = patcher_make();
    if (!p) return nullptr;
    p->by_code = true;
    p->maker = acting_box_name();
    if (vn_dictionary *d = object_dictionaryarg(argc, argv)) {
        long n = 0;
        vn_atom *r = nullptr;
        vn_rect rect;
        if (dictionary_getatoms(d, gensym("defrect"), &n, &r) == VN_ERR_NONE && atoms_to_rect(n, r, rect))
            p->rect = rect;
        vn_symbol *s = nullptr;
        if (dictionary_getsym(d, syms()->s_title, &s) == VN_ERR_NONE && s) p->title = s;
        if (dictionary_getsym(d, gensym("toolbarid"), &s) == VN_ERR_NONE && s) p->toolbarid = s;
        p->presentation = (long)dict_number(d, "presentation", 0);
        p->createowner = (long)dict_number(d, "createowner", 0);
        p->locked = (long)dict_number(d, "locked", 0);
    }
    return p->obj;
}

// "window constrain MINW MINH MAXW MAXH" bounds every later size of the patcher's views.
void patcher_window(vn_object *x, vn_symbol *, long argc, vn_atom *argv) {
    Patcher *p = patcher_of_object(x);
    if (!p) return;
    if (argc == 5 && atom_getsym(argv) == gensym("constrain")) {
        double v[4];
        for (int i = 0; i < 4; ++i) {
            if (argv[i + 1].a_type != VN_ATOM_INT && argv[i + 1].a_type != VN_ATOM_FLOAT) {
                object_error(x, "window constrain: \"%s\" is not a number", atom_to_text(argv[i + 1]).c_str());
                return;
            }
            v[i] = atom_getfloat(argv + i + 1);
        }
        if (!(v[0] >= 0 && v[1] >= 0 && v[2] >= v[0] && v[3] >= v[1])) {
            object_error(x, "window constrain: needs 0 <= MINW <= MAXW and 0 <= MINH <= MAXH");
            return;
        }
        p->minw = v[0], p->minh = v[1], p->maxw = v[2], p->maxh = v[3];
        p->rect = patcher_constrained(p, p->rect);  // the size it has now is bounded as well
        return;
    }
    object_error(x, "window: needs constrain MINW MINH MAXW MAXH");
}

void patcher_openwindow(vn_object *x) {
    Patcher *p = patcher_of_object(x);
    if (!p) return;
    if (vn_object *v = patcher_firstview(p)) {
        patcherview_set_visible(v, 1);
        return;
    }
    if (!patcher_open_view(p)) return;
    // The view of a window just opened has the key focus: its first UI box.
    for (auto &b : p->boxes)
        if (box_is_ui(b.get())) {
            p->focus = b->inner;
            break;
        }
}

vn_err patcher_title_get(vn_object *x, vn_object *, long *argc, vn_atom **argv) {
    Patcher *p = patcher_of_object(x);
    char alloc;
    if (!p || atom_alloc(argc, argv, &alloc) != VN_ERR_NONE) return VN_ERR_OUT_OF_MEM;
    atom_setsym(*argv, p->title ? p->title : gensym("Untitled"));
    *argc = 1;
    return VN_ERR_NONE;
}

vn_err patcher_title_set(vn_object *x, vn_object *, long argc, vn_atom *argv) {
    Patcher *p = patcher_of_object(x);
    if (!p || argc < 1) return VN_ERR_BAD_ARG;
    if (argv[0].a_type != VN_ATOM_SYM) return VN_ERR_BAD_ARG;
    p->title = argv[0].a_w.w_sym;
    return VN_ERR_NONE;
}

void *patcherbox_rec_new(vn_symbol *, long, vn_atom *) {
    return object_alloc(g_patcherbox_class);
}

// The library sets its classes up as it loads, so that modules and tests find the patcher
// class in "nobox" without a setup call of their own.
struct Setup {
    Setup() { patcher_setup(); }
} g_setup;

}  // namespace

namespace {

// The box of an object that a patcher holds: the "#B" it was given once its creator returned,
// so that what a creator sets up in its new object is no change.
Box *held_box(vn_object *x) {
    vn_object *wrapper = nullptr;
    if (object_obex_lookup(x, syms()->s_obex_box, &wrapper) != VN_ERR_NONE) return nullptr;
    Box *b = box_of_wrapper(wrapper);
    return b && b->inner == x && b->patcher ? b : nullptr;
}

bool keeps_attr(vn_object *x, vn_symbol *attr) {
    Box *b = held_box(x);
    return b && !b->patcher->by_code && has_save(object_class(x), attr);
}

void kept_attr_changed(vn_object *x, vn_symbol *) {
    if (Box *b = held_box(x)) patcher_set_changed(b->patcher, true);
}

}  // namespace

void patcher_setup() {
    if (g_patcher_class) return;
    prefs_setup();
    attr_set_keeper({keeps_attr, kept_attr_changed});
    // A patcher is hundreds of thousands of small blocks made and freed together. The
    // allocator's fast lists of freed small blocks are sorted through again every time freed
    // neighbours merge into a large block, which closing (or reopening) a large patcher does
    // over and over; without them a freed small block goes to the per-thread cache or is merged
    // at once.
    mallopt(M_MXFAST, 0);
    g_patcher_class = class_make("patcher", patcher_typed_new, patcher_rec_free, sizeof(patcher_rec));
    class_addmethod(g_patcher_class, reinterpret_cast<vn_method>(patcher_window), "window", VN_ARG_GIMME, VN_ARG_END);
    class_addmethod(g_patcher_class, reinterpret_cast<vn_method>(patcher_openwindow),
                    syms()->s_openwindow->s_name, VN_ARG_END);
    class_addattr(g_patcher_class, attribute_new(syms()->s_title->s_name, syms()->s_sym, 0,
                                                 patcher_title_get, patcher_title_set));
    class_register(syms()->s_nobox, g_patcher_class);
    g_patcherbox_class =
        class_make("patcherbox", patcherbox_rec_new, nullptr, sizeof(patcherbox_rec));
    views_setup();
}

Box *box_of_wrapper(vn_object *wrapper) {
    if (!wrapper || object_class(wrapper) != g_patcherbox_class) return nullptr;
    return reinterpret_cast<patcherbox_rec *>(wrapper)->state;
}

Patcher *patcher_of_object(vn_object *obj) {
    if (!obj || !g_patcher_class || object_class(obj) != g_patcher_class) return nullptr;
    return reinterpret_cast<patcher_rec *>(obj)->state;
}

// [SECTION] Open patchers

bool patcher_changed(const Patcher *p) { return p && p->changed; }

void patcher_set_changed(Patcher *p, bool changed) {
    if (!p || p->by_code || p->going || p->changed == changed) return;
    p->changed = changed;
    ++g_changed_serial;
}

uint64_t patcher_changed_serial() { return g_changed_serial; }

Patcher *patcher_new() {
    Patcher *p = patcher_make();
    if (!p) return nullptr;
    if (!patcher_open_view(p)) {
        object_free(p->obj);
        return nullptr;
    }
    return p;
}

void patcher_free(Patcher *p) { object_free(p->obj); }

void patcher_free_all() {
    while (!g_patchers.empty()) patcher_free(g_patchers.back().get());
}

Patcher *patcher_current() { return g_current; }

std::vector<Patcher *> patchers_open() {
    std::vector<Patcher *> out;
    for (auto &p : g_patchers) out.push_back(p.get());
    return out;
}
void patcher_set_current(Patcher *p) { g_current = p; }

Box *patcher_find(Patcher *p, const std::string &name) {
    if (!p || name.empty()) return nullptr;
    return p->names.find(name);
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

// Boxes typed into a patcher always stood from 100 100 down, 8 pixels apart; the margin and
// the gap keep that.
constexpr double kPlaceMargin = 100, kPlaceGap = 8;
constexpr vn_rect kTextBoxRect{0, 0, 120, 22};

vn_rect patcher_place(Patcher *p, vn_class *c) {
    vn_rect r = kTextBoxRect;
    std::vector<vn_atom> v;
    vn_rect dflt;
    if (c && class_attr_property(c, gensym("patching_rect"), gensym("default"), v) &&
        atoms_to_rect((long)v.size(), v.data(), dflt))
        r = dflt;
    r.x = kPlaceMargin;
    r.y = kPlaceMargin;
    bool any = false;
    double bottom = 0;
    for (auto &b : p->boxes) {
        double y = b->rect.y + b->rect.height;
        if (!any || y > bottom) bottom = y;
        any = true;
    }
    if (any) r.y = bottom + kPlaceGap;
    return r;
}

bool atoms_to_rect(long argc, const vn_atom *argv, vn_rect &r, bool any_size) {
    if (argc != 4 || !argv) return false;
    double d[4];
    for (int i = 0; i < 4; ++i) {
        if (argv[i].a_type != VN_ATOM_INT && argv[i].a_type != VN_ATOM_FLOAT) return false;
        d[i] = atom_getfloat(argv + i);
        if (!std::isfinite(d[i])) return false;
    }
    if (!any_size && (d[2] < 0 || d[3] < 0)) return false;  // a size below nothing draws nowhere
    r = vn_rect{d[0], d[1], d[2], d[3]};
    return true;
}

void rect_to_atoms(const vn_rect &r, vn_atom out[4]) {
    atom_setfloat(out + 0, r.x);
    atom_setfloat(out + 1, r.y);
    atom_setfloat(out + 2, r.width);
    atom_setfloat(out + 3, r.height);
}

vn_err rect_get_atoms(const vn_rect &r, long *argc, vn_atom **argv) {
    char alloc;
    if (atom_alloc_array(4, argc, argv, &alloc) != VN_ERR_NONE) return VN_ERR_OUT_OF_MEM;
    rect_to_atoms(r, *argv);
    *argc = 4;
    return VN_ERR_NONE;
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
        ActingScope acting(b->wrapper);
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
    if (!name.empty()) p->names.set(name, b.get());
    // A text box shows its whole text: a width saved or given narrower grows to it.
    if (!b->ui) b->rect.width = std::max(b->rect.width, text_box_width(b->text));
    p->boxes.push_back(std::move(b));
    patcher_set_changed(p, true);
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

namespace {

// Why the atoms of a typed "@patching_rect" are no rectangle of a box; null when they are one,
// which is then in r.
const char *rect_fault(long argc, const vn_atom *argv, vn_rect &r) {
    if (atoms_to_rect(argc, argv, r)) return nullptr;
    vn_rect any;
    return atoms_to_rect(argc, argv, any, true) ? "a width or height below 0 draws nowhere"
                                                : "needs four numbers (left top width height)";
}

// Reports, once the box is made, what its text named that it does not take.
void report_typed(Box *b, const char *badrect, const std::vector<vn_symbol *> &unknown = {}) {
    if (!b) return;
    if (badrect) object_warn(b->inner, "@patching_rect: %s; ignored", badrect);
    for (vn_symbol *k : unknown) object_warn(b->inner, "@%s: no such attribute; ignored", k->s_name);
}

// Takes a typed "@patching_rect X Y W H" out of the arguments of a class not built from its
// dictionary: the rectangle is the host's, and the creator would not know the attribute. One
// that is no rectangle goes too, r left as it was and *fault saying why. False when the text
// gives none.
bool take_typed_rect(std::vector<vn_atom> &args, vn_rect &r, const char **fault) {
    vn_symbol *key = gensym("@patching_rect");
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i].a_type != VN_ATOM_SYM || args[i].a_w.w_sym != key) continue;
        size_t j = i + 1;
        while (j < args.size() && !(args[j].a_type == VN_ATOM_SYM && args[j].a_w.w_sym->s_name[0] == '@' &&
                                    args[j].a_w.w_sym->s_name[1]))
            ++j;
        vn_rect typed;
        *fault = rect_fault((long)(j - i - 1), args.data() + i + 1, typed);
        if (!*fault) r = typed;
        args.erase(args.begin() + (long)i, args.begin() + (long)j);
        return true;
    }
    return false;
}

}  // namespace

Box *box_new_text(Patcher *p, const std::string &name, const std::vector<vn_atom> &atoms,
                  std::string *error) {
    vn_class *c = box_class(atoms, error);
    if (!c) return nullptr;
    vn_rect rect = patcher_place(p, c);
    std::vector<vn_atom> args(atoms.begin() + 1, atoms.end());
    if (!(class_getflags(c) & VN_CLASS_FLAG_NEWDICTIONARY)) {
        std::vector<vn_atom> typed = atoms;
        const char *fault = nullptr;
        if (take_typed_rect(args, rect, &fault)) {
            typed.assign(1, atoms[0]);
            typed.insert(typed.end(), args.begin(), args.end());
        }
        Box *b = box_create(p, name, c, atoms_to_boxtext(typed), (long)args.size(), args.data(),
                            nullptr, rect, error);
        report_typed(b, fault);
        return b;
    }

    // Built from a new dictionary: the class's defaults and style colours for what the text
    // does not name, then the text's @ attributes, then where the box stands.
    DictGuard named{dictionary_new()}, g{dictionary_new()};
    if (!named || !g) {
        *error = "out of memory";
        return nullptr;
    }
    short n = (short)std::min<size_t>(args.size(), 32767);
    attr_args_dictionary(named.get(), n, args.data());
    // What the text names that the box will not take is reported once the box is made (it
    // does nothing); a rectangle that is no box's leaves the class's default standing.
    vn_symbol *pr = gensym("patching_rect");
    std::vector<vn_symbol *> unknown;
    const char *badrect = nullptr;
    const std::vector<vn_symbol *> attrs = class_attr_names(c);
    for (const DictEntry &e : dictionary_entries(named.get())) {
        vn_rect typed;
        const char *fault = e.key == pr ? rect_fault((long)e.atoms.size(), e.atoms.data(), typed) : nullptr;
        if (fault)
            badrect = fault;
        else if (std::find(attrs.begin(), attrs.end(), e.key) == attrs.end())
            unknown.push_back(e.key);
    }
    if (badrect) dictionary_deleteentry(named.get(), pr);
    for (vn_symbol *k : unknown) dictionary_deleteentry(named.get(), k);
    bool ok = box_new_defaults(c, g.get(), named.get()) == VN_ERR_NONE;
    for (const DictEntry &e : dictionary_entries(named.get())) {
        std::vector<vn_atom> v = e.atoms;
        ok = ok && dictionary_appendatoms(g.get(), e.key, (long)v.size(), v.data()) == VN_ERR_NONE;
    }
    // Without a rectangle of its own the box stands where patcher_place puts it, not at the
    // class default's corner, over the boxes there.
    long rn = 0;
    vn_atom *rv = nullptr;
    if (!dictionary_hasentry(named.get(), pr) || dictionary_getatoms(g.get(), pr, &rn, &rv) != VN_ERR_NONE ||
        !atoms_to_rect(rn, rv, rect)) {
        rect = patcher_place(p, c);
        vn_atom r[4];
        rect_to_atoms(rect, r);
        ok = ok && dictionary_appendatoms(g.get(), pr, 4, r) == VN_ERR_NONE;
    }
    if (!ok) {
        *error = "out of memory";
        return nullptr;
    }
    Box *b = box_new_dictionary(p, name, class_nameget(c), atoms_to_boxtext(atoms), g.get(), rect, error);
    report_typed(b, badrect, unknown);
    return b;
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
    box_forget(b);
    // Reverse creation order: printers, then the object, then the wrapper made before it.
    for (auto it = b->printers.rbegin(); it != b->printers.rend(); ++it) object_free(*it);
    b->printers.clear();
    if (b->inner) object_free(b->inner);
    b->inner = nullptr;
    object_free(b->wrapper);
    if (p->names.find(b->varname) == b) p->names.erase(b->varname);
    // From the back: a patcher frees its boxes newest first.
    auto it = std::find_if(p->boxes.rbegin(), p->boxes.rend(),
                           [b](const std::unique_ptr<Box> &q) { return q.get() == b; });
    if (it != p->boxes.rend()) p->boxes.erase(std::next(it).base());
    patcher_set_changed(p, true);
}

// A cord to a box of another patcher is saved by neither, so it changes neither.
vn_err box_connect(Box *a, long k, Box *b, long n) {
    vn_err e = connect(a->inner, k, b->inner, n);
    if (e == VN_ERR_NONE && a->patcher == b->patcher) patcher_set_changed(a->patcher, true);
    return e;
}

vn_err box_disconnect(Box *a, long k, Box *b, long n) {
    vn_err e = disconnect(a->inner, k, b->inner, n);
    if (e == VN_ERR_NONE && a->patcher == b->patcher) patcher_set_changed(a->patcher, true);
    return e;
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
