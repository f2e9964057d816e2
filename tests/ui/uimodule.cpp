// uimodule.cpp: the test module's two classes.
//
// Index of this file:
// [SECTION] Helpers
// [SECTION] uibox
// [SECTION] uiowner: making and opening the window
// [SECTION] uiowner: notifications and freeing
// [SECTION] uiowner: commands, saving and the clipboard
// [SECTION] Registration
#include "tests/ui/uimodule.h"

#include <cstdio>
#include <cstring>
#include <string>

// Registers two classes that exercise the host's box and window calls. A uibox takes its
// attributes from a dictionary, posts pointer and key events, and on a double-click makes a
// uiowner, which builds a patcher with another uibox inside it as the view. Box and owner point at
// each other, so whichever is freed first undoes the link: the box frees its owner, the owner
// clears the box's pointer. uitest_register() must come first, because both constructors allocate
// from the class pointers it sets.
long g_uitest_shared = 0;
long g_uitest_enabler_calls = 0;

namespace {

// Null until uitest_register() has registered the class; that function also tests it to tell
// whether it already ran.
vn_class *g_box_class = nullptr;
vn_class *g_owner_class = nullptr;

// [SECTION] Helpers

vn_common_symbols *cs() { return common_symbols_gettable(); }

template <class F>
vn_method M(F f) {
    // The signature is lost in the cast, so whoever calls the method must cast back to the exact
    // type.
    return reinterpret_cast<vn_method>(f);
}

// Attaches the client, registering the server under a fresh name when it is not registered.
vn_err attach(vn_object *client, vn_object *server) {
    if (object_attach_byptr(client, server) == VN_ERR_NONE) return VN_ERR_NONE;
    // A null server ends here with an error, before anything is registered.
    if (!server || !object_register(cs()->s_nobox, symbol_unique(), server)) return VN_ERR_GENERIC;
    return object_attach_byptr(client, server);
}

vn_symbol *attr_name(void *data) {
    // With an attr_modified notice, data is the attribute object itself; its name has to be asked
    // through its "getname" method.
    auto *attr = static_cast<vn_object *>(data);
    auto getname = reinterpret_cast<vn_symbol *(*)(vn_object *)>(object_getmethod(attr, cs()->s_getname));
    return getname ? getname(attr) : nullptr;
}

// Clipboard text shown on one console line: line feeds and quotes escaped.
std::string shown(const char *t) {
    std::string s;
    for (; *t; ++t) {
        // Backslashes already in the text pass unchanged, so the result is for reading and cannot
        // always be turned back.
        if (*t == '\n') s += "\\n";
        else if (*t == '"') s += "\\\"";
        else s += *t;
    }
    return s;
}

// [SECTION] uibox

vn_err shared_get(vn_object *, vn_object *, long *argc, vn_atom **argv) {
    char alloc;
    if (atom_alloc(argc, argv, &alloc) != VN_ERR_NONE) return VN_ERR_OUT_OF_MEM;
    atom_setlong(*argv, g_uitest_shared);
    *argc = 1;
    return VN_ERR_NONE;
}

vn_err shared_set(vn_object *, vn_object *, long argc, vn_atom *argv) {
    // An empty list leaves the shared value as it was; atoms after the first are ignored.
    if (argc < 1) return VN_ERR_BAD_ARG;
    g_uitest_shared = (long)atom_getlong(argv);
    return VN_ERR_NONE;
}

void *uibox_new(vn_symbol *, long argc, vn_atom *argv) {
    vn_dictionary *d = object_dictionaryarg(argc, argv);
    // Nothing is allocated yet, so a call without a dictionary can simply return null.
    if (!d) return nullptr;
    auto *x = reinterpret_cast<uibox *>(object_alloc(g_box_class));
    if (!x) return nullptr;
    if (jbox_new(&x->b, VN_BOX_VIEW_FLAGS, argc, argv) != VN_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = &x->b.b_ob;
    // The first window opens at 100 100 300 300; uiowner_free() later stores the closing rectangle
    // over it.
    for (int i = 0; i < 4; ++i) x->editorrect[i] = i < 2 ? 100 : 300;
    // Legacy defaults come before the dictionary is applied, so a colour saved in it wins. In a
    // saved box without "linecolor" that colour ends as 0.5 0.5 0.5 1.
    jbox_processlegacydefaults(&x->b, d);
    attr_dictionary_process(&x->b.b_ob, d);
    jbox_ready(&x->b);
    return x;
}

void uibox_free(vn_object *o) {
    auto *x = reinterpret_cast<uibox *>(o);
    // The window goes first: uiowner_free() writes editorrect and clears owner through its pointer
    // to this box, which must still be whole.
    if (x->owner) object_free(x->owner);
    jbox_free(&x->b);
}

vn_err uibox_notify(vn_object *x, vn_symbol *s, vn_symbol *msg, vn_object *sender, void *data) {
    return jbox_notify(reinterpret_cast<vn_box *>(x), s, msg, sender, data);
}

// Each pointer event is posted with its place; the cursor follows the event.
void mouse(vn_object *x, vn_object *pv, const char *event, vn_point pt, long mods, long cursor) {
    vn_rect r{};
    jbox_get_rect_for_view(x, pv, &r);
    // A press at 3, 4 with modifiers 2 on a 60 by 50 box posts "mousedown 3 4 2 in 60x50". The
    // size is the one in the view the event came through, which can differ from the patching
    // rectangle.
    object_post(x, "mouse%s %g %g %ld in %gx%g", event, pt.x, pt.y, mods, r.width, r.height);
    jmouse_setcursor(pv, x, cursor);
}
void uibox_mousedown(vn_object *x, vn_object *pv, vn_point pt, long m) { mouse(x, pv, "down", pt, m, VN_CURSOR_CROSSHAIR); }
void uibox_mousedrag(vn_object *x, vn_object *pv, vn_point pt, long m) { mouse(x, pv, "drag", pt, m, VN_CURSOR_POINTINGHAND); }
void uibox_mouseup(vn_object *x, vn_object *pv, vn_point pt, long m) {
    mouse(x, pv, "up", pt, m, VN_CURSOR_IBEAM);
    // For a view inside a window this reaches uiowner_notify(), since the owner attached itself to
    // the view.
    object_notify(x, gensym("changed"), nullptr);
}
void uibox_mousemove(vn_object *x, vn_object *pv, vn_point pt, long m) { mouse(x, pv, "move", pt, m, VN_CURSOR_CROSSHAIR); }
void uibox_mouseenter(vn_object *x, vn_object *pv, vn_point pt, long m) { mouse(x, pv, "enter", pt, m, VN_CURSOR_CROSSHAIR); }
void uibox_mouseleave(vn_object *x, vn_object *pv, vn_point pt, long m) {
    mouse(x, pv, "leave", pt, m, VN_CURSOR_ARROW);
    jbox_set_hinttrack(x, 0);
}

// The filter takes 'x' itself; every other key goes on to "key".
long uibox_keyfilter(vn_object *x, vn_object *, long *, long *, long *ch) {
    // Only the lower-case letter is taken; 'X' goes on. The character comes by pointer but is only
    // read here.
    if (*ch != 'x') return 0;
    object_post(x, "keyfilter took %c", (int)*ch);
    return 1;
}
long uibox_key(vn_object *x, vn_object *, long code, long mods, long ch) {
    object_post(x, "key %ld %ld %ld", code, mods, ch);
    return 0;
}

// Raises each side to at least 40 in the caller's own rectangle and leaves the position alone: 20
// by 100 becomes 40 by 100. A size typed at creation is not offered here, so a box made at 10 by
// 10 keeps it.
long uibox_oksize(vn_object *, vn_rect *r) {
    if (r->width < 40) r->width = 40;
    if (r->height < 40) r->height = 40;
    return 1;
}

// The view inside a window is a uibox too, so the same handler can open a further window for it.
void uibox_dblclick(vn_object *x) { uibox_openwindow(reinterpret_cast<uibox *>(x)); }

// [SECTION] uiowner: making and opening the window

void *uiowner_new(vn_symbol *, long argc, vn_atom *argv) {
    // The four atoms are the window's rectangle, which uibox_openwindow() takes from the box's
    // editorrect.
    if (argc != 4) return nullptr;
    auto *x = reinterpret_cast<uiowner *>(object_alloc(g_owner_class));
    if (!x) return nullptr;
    char text[256];
    std::snprintf(text, sizeof text,
                  "@defrect %.6f %.6f %.6f %.6f @title Untitled @presentation 0 @createowner 0 @locked 1 "
                  "@toolbarid uiowner",
                  atom_getfloat(argv), atom_getfloat(argv + 1), atom_getfloat(argv + 2), atom_getfloat(argv + 3));
    long n = 0;
    vn_atom *atoms = nullptr;
    // When the text does not parse, d stays null, no patcher is made, and the failure branch at
    // the end handles it.
    vn_dictionary *d = atom_setparse(&n, &atoms, text) == VN_ERR_NONE ? dictionary_new() : nullptr;
    if (d) {
        attr_args_dictionary(d, (short)n, atoms);
        vn_atom a;
        atom_setobj(&a, d);
        x->patcher = object_new_typed(cs()->s_nobox, cs()->s_patcher, 1, &a);
        // The dictionary only carries the attributes into the new patcher, so it is freed whether
        // or not that worked.
        object_free(d);
    }
    sysmem_freeptr(atoms);
    vn_rect r{};
    // ok gathers the results: each later step runs only when the ones before it succeeded.
    bool ok = x->patcher && object_method_parse(x->patcher, gensym("window"), "constrain 150 170 2048 2048",
                                                nullptr) == VN_ERR_NONE;
    // Attached here, the owner hears when the patcher is freed. The rectangle read last gives the
    // view its size: 300 by 300 makes a view of 292 by 292 at 5, 5.
    ok = ok && attach(&x->ob, x->patcher) == VN_ERR_NONE && jpatcher_get_rect(x->patcher, &r) == VN_ERR_NONE;
    if (ok)
        x->view = reinterpret_cast<uibox *>(newobject_sprintf(x->patcher, "@vornclass uibox @patching_rect %.6f %.6f %.6f %.6f",
                                                              5.0, 5.0, r.width - 8, r.height - 8));
    ok = ok && x->view && attach(&x->ob, &x->view->b.b_ob) == VN_ERR_NONE;
    // Freeing runs uiowner_free(), which takes a patcher already made down with it. The box is not
    // linked yet; uibox_openwindow() does that only after this constructor succeeds.
    if (!ok) {
        // A window is made whole or not at all.
        object_free(x);
        return nullptr;
    }
    return x;
}

void uiowner_open(uiowner *x) {
    // An open window is only shown again; a second attach to its view is avoided.
    if (x->patcherview) {
        patcherview_set_visible(x->patcherview, 1);
        return;
    }
    object_attr_setsym(x->patcher, cs()->s_title, gensym("uiwindow"));
    object_method_typed(x->patcher, cs()->s_openwindow, 0, nullptr, nullptr);
    vn_object *pv = jpatcher_get_firstview(x->patcher);
    // patcherview is stored only after the attach worked. Otherwise it stays null, and the next
    // call goes through the opening steps again.
    if (!pv || attach(&x->ob, pv) != VN_ERR_NONE) return;
    x->patcherview = pv;
    // Menu commands for this view are directed at the owner, whose class has the handlers.
    object_attr_setobj(pv, cs()->s_commandtarget, &x->ob);
}

// [SECTION] uiowner: notifications and freeing

vn_err uiowner_notify(vn_object *o, vn_symbol *, vn_symbol *msg, vn_object *sender, void *data) {
    auto *x = reinterpret_cast<uiowner *>(o);
    if (msg == cs()->s_free && sender == x->patcher) {
        object_detach_byptr(o, x->patcher);
        // Cleared before the owner is freed, or uiowner_free() would free a patcher that is
        // already on its way out. patcherview is left set, because uiowner_free() still reads the
        // closing rectangle from it.
        x->patcher = nullptr;
        object_post(o, "window closing");
        // The owner is gone after this call, so nothing below may touch x or o.
        object_free(o);
    } else if (msg == cs()->s_attr_modified && sender == x->patcherview && attr_name(data) == cs()->s_rect) {
        vn_rect r{};
        patcherview_get_rect(x->patcherview, &r);
        // The same margins as in uiowner_new(): a window of 400 by 300 gives a view of 392 by 292.
        vn_rect inner{5, 5, r.width - 8, r.height - 8};
        // Set for this window's view alone, which leaves the patching rectangle as it was and the
        // patcher unchanged. The call writes back what it set, so the line posted next has the
        // size after uibox_oksize(): a width of 37 asked for shows as 40.
        jbox_set_rect_for_view(&x->view->b.b_ob, x->patcherview, &inner);
        object_post(o, "view fitted to %g %g", inner.width, inner.height);
    } else if (msg == gensym("changed") && x->patcherview) {
        object_method_typed(x->patcherview, gensym("commandupdate"), 0, nullptr, nullptr);
    }
    return VN_ERR_NONE;
}

void uiowner_free(vn_object *o) {
    auto *x = reinterpret_cast<uiowner *>(o);
    // There is no box when uiowner_new() failed halfway; then there is nowhere to keep the
    // rectangle.
    if (x->box) {
        if (x->patcherview) {
            using SaveRectFn = void (*)(vn_object *, double *);
            // Fills the box's four doubles, from which uibox_openwindow() makes the next window. A
            // view without this method leaves the old rectangle in place.
            if (auto f = reinterpret_cast<SaveRectFn>(object_getmethod(x->patcherview, gensym("getsaverect"))))
                f(x->patcherview, x->box->editorrect);
        }
        // Without this the box would free the owner a second time, or show a window that no longer
        // exists.
        x->box->owner = nullptr;
    }
    if (x->patcherview) object_detach_byptr(o, x->patcherview);
    if (x->patcher) {
        // Detached before the free, so that the patcher's notice does not come back to
        // uiowner_notify(), which would free this owner again. When the patcher went first, the
        // pointer is already null and this is skipped.
        object_detach_byptr(o, x->patcher);
        object_free(x->patcher);
    }
}

// [SECTION] uiowner: commands, saving and the clipboard

// "level1" and "level2" set the view's level; the mark is on the level the view has.
long uiowner_level(vn_object *o, vn_symbol *cmd) {
    auto *x = reinterpret_cast<uiowner *>(o);
    // The sixth character is the level: "level2" gives '2' - '0' = 2. It is set as an attribute,
    // not in the field, so that the paint property redraws the view.
    object_attr_setlong(&x->view->b.b_ob, gensym("level"), cmd->s_name[5] - '0');
    return 0;
}
long uiowner_levelstate(vn_object *o, vn_symbol *cmd) {
    auto *x = reinterpret_cast<uiowner *>(o);
    ++g_uitest_enabler_calls;
    // At level 2, "level1" gets 0 and "level2" gets 1; at the default 3 neither is marked. The
    // return value below enables the command in each case.
    jmenu_command_setstate(o, cmd, object_attr_getlong(&x->view->b.b_ob, gensym("level")) == cmd->s_name[5] - '0');
    return 1;
}
long uiowner_never(vn_object *o, vn_symbol *) {
    object_post(o, "never ran");
    return 0;
}
long uiowner_alwaysenabled(vn_object *, vn_symbol *) { return 1; }
long uiowner_neverenabled(vn_object *, vn_symbol *) { return 0; }
long uiowner_windsave(vn_object *o, vn_symbol *cmd) {
    // Serves both "windsave" and "windsaveas"; the posted name tells which one came.
    object_post(o, "%s ran", cmd->s_name);
    return 0;
}

// The clipboard object lives for one use.
struct Clipboard {
    vn_object *cb = object_new_imp(cs()->s_nobox, cs()->s_clipboard, cs()->s_nothing, 0, nullptr);
    ~Clipboard() {
        if (cb) object_free(cb);
    }
    template <class F>
    F method(vn_symbol *s) const {
        // The lookup yields an untyped method, so the caller names the full function type and must
        // test the result for null.
        return reinterpret_cast<F>(object_getmethod(cb, s));
    }
};

long uiowner_copy(vn_object *o, vn_symbol *) {
    auto *x = reinterpret_cast<uiowner *>(o);
    char text[64];
    // n leaves out the closing zero: at level 3 the text has 8 + 14 = 22 characters. Even the
    // longest long fits in the 64 bytes.
    int n = std::snprintf(text, sizeof text, "level %ld\n\"quoted\" line\n", x->view->level);
    Clipboard c;
    if (auto put = c.method<vn_err (*)(vn_object *, long, long, const char *)>(cs()->s_setdata))
        put(c.cb, n, VN_CLIPBOARD_TEXT, text);
    return 0;
}
long uiowner_paste(vn_object *o, vn_symbol *) {
    Clipboard c;
    // Starts empty and is filled by "gettext"; a size still at zero counts as nothing to paste.
    // The handle is freed on both paths.
    vn_handle h = sysmem_newhandle(0);
    auto get = c.method<vn_err (*)(vn_object *, vn_handle, long)>(cs()->s_gettext);
    if (h && get && get(c.cb, h, VN_CLIPBOARD_TEXT) == VN_ERR_NONE && sysmem_handlesize(h) > 0)
        object_post(o, "pasted \"%s\" (%ld bytes)", shown(*h).c_str(), (long)std::strlen(*h));
    else
        object_post(o, "nothing to paste");
    sysmem_freehandle(h);
    return 0;
}
long uiowner_canpaste(vn_object *, vn_symbol *) {
    Clipboard c;
    auto has = c.method<long (*)(vn_object *)>(cs()->s_hastext);
    // An answer of 0 from "hastext" is taken as text being there, so 0 is what enables the
    // command.
    return has && has(c.cb) == 0 ? 1 : 0;
}

vn_err uiowner_updatecommand(vn_object *o, vn_symbol *cmd, long *enabled) {
    *enabled = 1;
    // The 1 set above stands unless this call writes another answer over it.
    return object_commandenabled(o, cmd, enabled);
}

vn_err uiowner_saveto(vn_object *o, const char *name, vn_pathid path) {
    char full[VN_MAX_PATH_CHARS];
    // A path that cannot be resolved still gives a line, with "?" for the folder, so a script sees
    // that the hook was called.
    if (path_topathname(path, name, full) != VN_ERR_NONE) std::snprintf(full, sizeof full, "?/%s", name);
    object_post(o, "saveto %s", full);
    return VN_ERR_NONE;
}
// The list goes to the caller, so it is allocated rather than local. If that fails, the caller
// gets null with a count of 0.
void uiowner_gettypelist(vn_object *, short *count, vn_fourcc **types) {
    *types = reinterpret_cast<vn_fourcc *>(sysmem_newptr(sizeof(vn_fourcc)));
    *count = *types ? 1 : 0;
    if (*types) **types = VN_FILETYPE_TEXT;
}
vn_err uiowner_getdefext(vn_object *, char *ext) {
    // The caller's buffer needs at least five bytes: the dot, three letters and the closing zero.
    std::strcpy(ext, ".txt");
    return VN_ERR_NONE;
}

}  // namespace

uiowner *uibox_openwindow(uibox *x) {
    if (!x->owner) {
        vn_atom r[4];
        // uiowner_new() accepts exactly four atoms, one for each number of the rectangle.
        for (int i = 0; i < 4; ++i) atom_setfloat(r + i, x->editorrect[i]);
        auto *w = reinterpret_cast<uiowner *>(object_new_imp(cs()->s_nobox, gensym("uiowner"), cs()->s_nothing, 4, r));
        if (!w) return nullptr;
        // Both directions are linked only once the owner is complete. With x->owner set, a further
        // double-click shows this window instead of making another.
        w->box = x;
        x->owner = w;
    }
    uiowner_open(x->owner);
    return x->owner;
}

// [SECTION] Registration

void uitest_register() {
    // The fixture calls this before each test, so repeated calls must not register the classes
    // again.
    if (g_box_class) return;
    vn_common_symbols *s = cs();
    vn_class *c = class_new("uibox", M(uibox_new), uibox_free, sizeof(uibox), nullptr, 0, VN_ARG_GIMME, VN_ARG_END);
    class_setflags(c, VN_CLASS_FLAG_NEWDICTIONARY);
    jbox_initclass(c, VN_BOX_FLAG_OWNBACKGROUND);
    class_addmethod(c, M(uibox_notify), "notify", VN_ARG_CANT, VN_ARG_END);
    class_addmethod(c, M(uibox_mousedown), "mousedown", VN_ARG_CANT, VN_ARG_END);
    class_addmethod(c, M(uibox_mousedrag), "mousedrag", VN_ARG_CANT, VN_ARG_END);
    class_addmethod(c, M(uibox_mouseup), "mouseup", VN_ARG_CANT, VN_ARG_END);
    class_addmethod(c, M(uibox_mousemove), "mousemove", VN_ARG_CANT, VN_ARG_END);
    class_addmethod(c, M(uibox_mouseenter), "mouseenter", VN_ARG_CANT, VN_ARG_END);
    class_addmethod(c, M(uibox_mouseleave), "mouseleave", VN_ARG_CANT, VN_ARG_END);
    class_addmethod(c, M(uibox_keyfilter), "keyfilter", VN_ARG_CANT, VN_ARG_END);
    class_addmethod(c, M(uibox_key), "key", VN_ARG_CANT, VN_ARG_END);
    class_addmethod(c, M(uibox_oksize), "oksize", VN_ARG_CANT, VN_ARG_END);
    class_addmethod(c, M(uibox_dblclick), "dblclick", VN_ARG_CANT, VN_ARG_END);

    // The size of a box typed without a rectangle; the host chooses the place, giving 100. 100.
    // 60. 50. in an empty patcher.
    class_attr_addattr_parse(c, "patching_rect", "default", s->s_float64, 0, "0. 0. 60. 50.");
    class_attr_addattr_parse(c, "style", "introduced", s->s_sym, 0, "7.0.0");
    // Attributes added from here until class_sticky_clear() get the category "Look": the three
    // colours have it, "level" does not.
    class_sticky(c, gensym("attr"), gensym("category"), reinterpret_cast<vn_object *>(gensym("Look")));
    long offs = (long)offsetof(uibox, bgcolor);
    // With no getter or setter given, the host works on the four doubles at this offset, so the
    // count must match the array in uibox.
    class_addattr(c, attr_offset_array_new("bgcolor", s->s_float64, 4, 0, nullptr, nullptr, 0, offs));
    class_attr_addattr_parse(c, "bgcolor", "styleattr", s->s_long, 0, "1");
    class_attr_addattr_parse(c, "bgcolor", "preview", s->s_sym, 0, "rect_fill");
    class_addattr(c, attr_offset_array_new("pointcolor", s->s_float64, 4, 0, nullptr, nullptr, 0,
                                           (long)offsetof(uibox, pointcolor)));
    class_attr_addattr_parse(c, "pointcolor", "stylemap", s->s_sym, 0, "color");
    class_attr_addattr_parse(c, "pointcolor", "basic", s->s_long, 0, "1");
    class_addattr(c, attr_offset_array_new("linecolor", s->s_float64, 4, 0, nullptr, nullptr, 0,
                                           (long)offsetof(uibox, linecolor)));
    class_attr_addattr_parse(c, "linecolor", "stylemap", s->s_sym, 0, "elementcolor");
    class_attr_addattr_parse(c, "linecolor", "save", s->s_long, 0, "1");
    class_sticky_clear(c, gensym("attr"), gensym("category"));
    class_addattr(c, attr_offset_new("level", s->s_long, 0, nullptr, nullptr, (long)offsetof(uibox, level)));
    class_attr_addattr_parse(c, "level", "default", s->s_long, 0, "3");
    // Setting "level" therefore counts as a redraw, while "hidden", which lacks this property,
    // causes none.
    class_attr_addattr_parse(c, "level", "paint", s->s_long, 0, "1");
    class_attr_addattr_parse(c, "level", "save", s->s_long, 0, "1");
    class_attr_addattr_parse(c, "level", "enumvals", s->s_sym, 0, "Low Middle High");
    class_addattr(c, attribute_new("shared", s->s_long, 0, shared_get, shared_set));
    // Not applied to a new box, because the attribute has its own getter: 7 would overwrite a
    // value that other boxes share. A typed "@shared 11" does set it.
    class_attr_addattr_parse(c, "shared", "default", s->s_long, 0, "7");
    class_addattr(c, attr_offset_new("hidden", s->s_long, VN_ATTR_SET_OPAQUE_USER, nullptr, nullptr,
                                     (long)offsetof(uibox, hidden)));
    // Text or code that still names this attribute keeps working: setting it succeeds, and reading
    // it gives no atoms.
    class_addattr(c, attribute_new("oldthing", s->s_atom, 0, object_attr_obsolete_getter, object_attr_obsolete_setter));
    class_attr_addattr_parse(c, "oldthing", "obsolete", s->s_long, 0, "1");
    if (vn_dictionary *legacy = dictionary_new()) {
        vn_atom grey[4];
        for (int i = 0; i < 4; ++i) atom_setfloat(grey + i, i < 3 ? 0.5 : 1);
        dictionary_appendatoms(legacy, gensym("linecolor"), 4, grey);
        // The class keeps the dictionary for restoring saved boxes, so it is not freed here.
        class_extra_store(c, gensym("legacydefaults"), legacy);
    }
    class_register(s->s_box, c);
    g_box_class = c;

    vn_class *w = class_new("uiowner", M(uiowner_new), uiowner_free, sizeof(uiowner), nullptr, 0, VN_ARG_CANT,
                            VN_ARG_END);
    class_addmethod(w, M(uiowner_notify), "notify", VN_ARG_CANT, VN_ARG_END);
    class_addmethod(w, M(uiowner_updatecommand), "updatecommand", VN_ARG_CANT, VN_ARG_END);
    class_addmethod(w, M(uiowner_saveto), "saveto", VN_ARG_CANT, VN_ARG_END);
    class_addmethod(w, M(uiowner_gettypelist), "gettypelist", VN_ARG_CANT, VN_ARG_END);
    class_addmethod(w, M(uiowner_getdefext), "getdefext", VN_ARG_CANT, VN_ARG_END);
    // Both commands share one handler and one enabler, which read the level from the sixth
    // character; a new level command must keep its digit there.
    class_addcommand(w, uiowner_level, uiowner_levelstate, 0, "level1");
    class_addcommand(w, uiowner_level, uiowner_levelstate, 0, "level2");
    class_addcommand(w, uiowner_never, uiowner_neverenabled, 0, "never");
    class_addcommand(w, uiowner_copy, uiowner_alwaysenabled, 0, "copy");
    class_addcommand(w, uiowner_paste, uiowner_canpaste, 0, "paste");
    class_addcommand(w, uiowner_windsave, uiowner_alwaysenabled, 0, "windsaveas");
    class_addcommand(w, uiowner_windsave, uiowner_alwaysenabled, 0, "windsave");
    class_register(s->s_nobox, w);
    g_owner_class = w;
}
