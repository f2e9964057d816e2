// uibox.cpp: UI boxes: the class setup, the box header made from the box's dictionary, the
// rectangle per view and the "oksize" check, cursors and hint tracking, the defaults and style
// colours of new boxes and the legacy defaults of old ones, and boxes typed by code.
//
// Index of this file:
// [SECTION] Rectangles
// [SECTION] The host's attributes of UI box classes
// [SECTION] Defaults and style colours
// [SECTION] Host calls
#include "vorn/patcher/patcherpicture.h"
#include "vorn/patcher/views.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <new>

namespace vorn {
namespace {

bool same_size(const vn_rect &a, const vn_rect &b) { return a.width == b.width && a.height == b.height; }

// A size change after the box was made is the box's to accept: its "oksize" may change it.
void offer_size(Box *b, const vn_rect &old, vn_rect &r) {
    if (!b->ui || !b->ready || same_size(old, r) || !b->inner) return;
    if (auto ok = cant_method<vn_oksize_fn>(b->inner, gensym("oksize"))) ok(b->inner, &r);
}

// [SECTION] The host's attributes of UI box classes

vn_err patching_rect_get(vn_object *x, vn_object *, long *argc, vn_atom **argv) {
    Box *b = ui_box(x);
    return b ? rect_get_atoms(b->rect, argc, argv) : VN_ERR_INVALID_PTR;
}

vn_err patching_rect_set(vn_object *x, vn_object *, long argc, vn_atom *argv) {
    Box *b = ui_box(x);
    vn_rect r;
    if (!b) return VN_ERR_INVALID_PTR;
    if (!atoms_to_rect(argc, argv, r)) return VN_ERR_BAD_ARG;
    box_set_rect(b, r);
    return VN_ERR_NONE;
}

vn_err style_get(vn_object *x, vn_object *, long *argc, vn_atom **argv) {
    Box *b = ui_box(x);
    char alloc;
    if (!b) return VN_ERR_INVALID_PTR;
    if (atom_alloc(argc, argv, &alloc) != VN_ERR_NONE) return VN_ERR_OUT_OF_MEM;
    atom_setsym(*argv, b->style ? b->style : syms()->s_nothing);
    *argc = 1;
    return VN_ERR_NONE;
}

vn_err style_set(vn_object *x, vn_object *, long argc, vn_atom *argv) {
    Box *b = ui_box(x);
    if (!b) return VN_ERR_INVALID_PTR;
    if (argc < 1 || argv[0].a_type != VN_ATOM_SYM) return VN_ERR_BAD_ARG;
    b->style = argv[0].a_w.w_sym;
    return VN_ERR_NONE;
}

// [SECTION] Defaults and style colours

struct StyleColour {
    const char *name;
    double rgba[4];
};
constexpr StyleColour kStyle[] = {
    {"bgcolor", {0.93, 0.93, 0.93, 1}},
    {"textcolor_inverse", {0, 0, 0, 1}},
    {"color", {0, 0, 0, 1}},
    {"elementcolor", {0, 0, 0, 0.3}},
    {"selectioncolor", {0.35, 0.55, 0.85, 1}},
};

// The style colour a style attribute of the class takes; null for other attributes.
const StyleColour *style_colour(vn_class *c, vn_symbol *attr) {
    std::vector<vn_atom> v;
    const char *name = nullptr;
    if (class_attr_property(c, attr, gensym("stylemap"), v) && !v.empty() && v[0].a_type == VN_ATOM_SYM)
        name = v[0].a_w.w_sym->s_name;
    else if (class_attr_property(c, attr, gensym("styleattr"), v) && !v.empty() && atom_getlong(&v[0]))
        name = attr->s_name;
    if (!name) return nullptr;
    for (const StyleColour &s : kStyle)
        if (std::strcmp(s.name, name) == 0) return &s;
    return nullptr;
}

Box *standalone_box() { return new (std::nothrow) Box; }

}  // namespace

vn_err box_new_defaults(vn_class *c, vn_dictionary *out, vn_dictionary *named, bool style) {
    vn_symbol *dflt = gensym("default");
    vn_err err = VN_ERR_NONE;
    for (vn_symbol *attr : class_attr_names(c)) {
        if (named && dictionary_hasentry(named, attr)) continue;
        // Its value lives outside the box (in a shared table, say): a new box joins it.
        if (class_attr_own_getter(c, attr)) continue;
        std::vector<vn_atom> v;
        if (const StyleColour *s = style ? style_colour(c, attr) : nullptr) {
            v.resize(4);
            for (int i = 0; i < 4; ++i) atom_setfloat(&v[(size_t)i], s->rgba[i]);
        } else if (!class_attr_property(c, attr, dflt, v)) {
            continue;
        }
        if (dictionary_appendatoms(out, attr, (long)v.size(), v.data()) != VN_ERR_NONE) err = VN_ERR_OUT_OF_MEM;
    }
    return err;
}

// [SECTION] Rectangles

Box *ui_box(vn_object *x) {
    if (!x || !class_is_box(object_class(x))) return nullptr;
    return static_cast<Box *>(reinterpret_cast<vn_box *>(x)->b_host);
}

bool box_is_ui(const Box *b) { return b && b->ui; }
long box_flags(const Box *b) { return b && b->ui ? b->flags : 0; }

vn_rect box_rect_for_view(const Box *b, vn_object *view) {
    if (view)
        for (auto &e : b->viewrects)
            if (e.first == view) return e.second;
    return b->rect;
}

void box_set_rect(Box *b, vn_rect r) {
    offer_size(b, b->rect, r);
    bool moved = r.x != b->rect.x || r.y != b->rect.y || !same_size(r, b->rect);
    if (!b->ui && r.width != b->rect.width) b->width_kept = true;
    b->rect = r;
    if (moved) patcher_set_changed(b->patcher, true);
}

void box_forget(Box *b) {
    if (b->patcher && b->inner && b->patcher->focus == b->inner) b->patcher->focus = nullptr;
}

}  // namespace vorn

using namespace vorn;

// [SECTION] Host calls

extern "C" {

VN_EXPORT void jbox_initclass(vn_class *c, long flags) {
    if (!c) return;
    class_mark_box(c, flags);
    vn_common_symbols *s = syms();
    vn_object *rect = attribute_new("patching_rect", s->s_float64, 0, patching_rect_get, patching_rect_set);
    vn_object *style = attribute_new("style", s->s_sym, 0, style_get, style_set);
    attr_mark_host(rect);
    attr_mark_host(style);
    class_addattr(c, rect);
    class_addattr(c, style);
}

VN_EXPORT vn_dictionary *object_dictionaryarg(long argc, vn_atom *argv) {
    static vn_symbol *dict = gensym("dictionary");
    for (long i = 0; argv && i < argc; ++i)
        if (argv[i].a_type == VN_ATOM_OBJ && argv[i].a_w.w_obj && object_classname(argv[i].a_w.w_obj) == dict)
            return argv[i].a_w.w_obj;
    return nullptr;
}

VN_EXPORT vn_err jbox_new(vn_box *b, long flags, long argc, vn_atom *argv) {
    if (!b) return VN_ERR_INVALID_PTR;
    vn_object *x = &b->b_ob;
    vn_object *wrapper = nullptr;
    object_obex_lookup(x, syms()->s_obex_box, &wrapper);
    Box *box = box_of_wrapper(wrapper);
    // A UI object made outside a patcher still has a rectangle of its own.
    if (!box || box->ui || (box->inner && box->inner != x)) {
        box = standalone_box();
        if (!box) return VN_ERR_OUT_OF_MEM;
        box->rect = vn_rect{0, 0, 100, 100};
    }
    box->ui = true;
    box->ready = false;
    box->flags = flags;
    box->cursor = VN_CURSOR_NONE;
    long n = 0;
    vn_atom *r = nullptr;
    vn_dictionary *d = object_dictionaryarg(argc, argv);
    vn_rect rect;
    if (d && dictionary_getatoms(d, gensym("patching_rect"), &n, &r) == VN_ERR_NONE && atoms_to_rect(n, r, rect))
        box->rect = rect;
    b->b_firstin = nullptr;
    b->b_host = box;
    return VN_ERR_NONE;
}

VN_EXPORT void jbox_ready(vn_box *b) {
    if (Box *box = b ? ui_box(&b->b_ob) : nullptr) box->ready = true;
}

VN_EXPORT void jbox_free(vn_box *b) {
    Box *box = b ? ui_box(&b->b_ob) : nullptr;
    if (!box) return;
    b->b_host = nullptr;
    box->ui = box->ready = false;
    box->viewrects.clear();
    if (!box->patcher) delete box;
}

VN_EXPORT vn_err jbox_notify(vn_box *b, vn_symbol *, vn_symbol *msg, vn_object *sender, void *data) {
    if (!b || msg != syms()->s_attr_modified || sender != &b->b_ob || !data) return VN_ERR_NONE;
    auto *attr = static_cast<vn_object *>(data);
    auto getname = cant_method<vn_getname_fn>(attr, syms()->s_getname);
    if (!getname) return VN_ERR_NONE;
    std::vector<vn_atom> paint;
    if (class_attr_property(object_class(sender), getname(attr), gensym("paint"), paint) && !paint.empty() &&
        atom_getlong(&paint[0]))
        jbox_redraw(b);
    return VN_ERR_NONE;
}

VN_EXPORT vn_err jbox_get_rect_for_view(vn_object *b, vn_object *patcherview, vn_rect *rect) {
    Box *box = ui_box(b);
    if (!box || !rect) return VN_ERR_INVALID_PTR;
    *rect = box_rect_for_view(box, patcherview);
    return VN_ERR_NONE;
}

VN_EXPORT vn_err jbox_set_rect_for_view(vn_object *b, vn_object *patcherview, vn_rect *rect) {
    Box *box = ui_box(b);
    if (!box || !rect) return VN_ERR_INVALID_PTR;
    vn_rect r = *rect;
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height))
        return VN_ERR_BAD_ARG;
    if (!patcherview) {
        box_set_rect(box, r);
        *rect = box->rect;
        return VN_ERR_NONE;
    }
    offer_size(box, box_rect_for_view(box, patcherview), r);
    bool found = false;
    for (auto &e : box->viewrects)
        if (e.first == patcherview) e.second = r, found = true;
    if (!found) box->viewrects.emplace_back(patcherview, r);
    *rect = r;
    return VN_ERR_NONE;
}

VN_EXPORT void jbox_processlegacydefaults(vn_box *b, vn_dictionary *d) {
    if (!b || !d) return;
    vn_object *table = class_extra_lookup(object_class(&b->b_ob), gensym("legacydefaults"));
    if (!table || object_classname(table) != gensym("dictionary")) return;
    for (const DictEntry &e : dictionary_entries(table)) {
        if (dictionary_hasentry(d, e.key)) continue;
        std::vector<vn_atom> v = e.atoms;
        dictionary_appendatoms(d, e.key, (long)v.size(), v.data());
    }
}

VN_EXPORT vn_err jbox_write_picture(vn_object *b, const char *name, vn_pathid path) {
    Box *box = ui_box(b);
    if (!box || !box->patcher) return VN_ERR_INVALID_PTR;
    std::string file = file_full_name(name, path);
    if (file.empty() || file.size() >= VN_MAX_PATH_CHARS) {
        console_error("could not write \"%s\": %s", name ? name : "",
                     file.empty() ? "unknown folder" : "name too long");
        return VN_ERR_BAD_ARG;
    }
    return box_render_picture(box, patcher_firstview(box->patcher), file) ? VN_ERR_NONE : VN_ERR_IO;
}

VN_EXPORT void jbox_set_hinttrack(vn_object *b, long on) {
    if (Box *box = ui_box(b)) box->hinttrack = on != 0;
}

VN_EXPORT void jmouse_setcursor(vn_object *, vn_object *b, long cursor) {
    if (Box *box = ui_box(b)) box->cursor = cursor;
}

VN_EXPORT vn_object *newobject_sprintf(vn_object *patcher, const char *fmt, ...) {
    Patcher *p = patcher_of_object(patcher);
    if (!p || !fmt) return nullptr;
    va_list ap;
    va_start(ap, fmt);
    std::string text = vformat(fmt, ap);
    va_end(ap);

    std::vector<std::vector<vn_atom>> msgs;
    std::string error;
    if (!text_to_messages(text, msgs, &error)) {
        object_error(patcher, "cannot type \"%s\": %s", text.c_str(), error.c_str());
        return nullptr;
    }
    std::vector<vn_atom> args, atoms;
    for (auto &m : msgs) args.insert(args.end(), m.begin(), m.end());
    vn_symbol *key = gensym("@vornclass");
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i].a_type == VN_ATOM_SYM && args[i].a_w.w_sym == key) {
            atoms.push_back(args[i + 1]);
            args.erase(args.begin() + (long)i, args.begin() + (long)i + 2);
            break;
        }
    if (atoms.empty()) {
        object_error(patcher, "cannot type \"%s\": no @vornclass", text.c_str());
        return nullptr;
    }
    atoms.insert(atoms.end(), args.begin(), args.end());
    // The first box a module types into its window is that window's view: "t.view" for the
    // window of box t.
    std::string name;
    if (p->by_code && !p->maker.empty() && !patcher_find(p, p->maker + ".view")) name = p->maker + ".view";
    Box *b = box_new_text(p, name, atoms, &error);
    if (!b) {
        object_error(patcher, "%s", error.c_str());
        return nullptr;
    }
    return b->inner;
}

}  // extern "C"
