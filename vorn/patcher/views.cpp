// views.cpp: patcher views (the windows on patchers), windows made by modules, the commands
// of a window's owner with the host's save commands, and pointer and key events.
//
// Index of this file:
// [SECTION] The patcher view class
// [SECTION] Views
// [SECTION] Commands
// [SECTION] Events
// [SECTION] Host calls
#include "vorn/patcher/views.h"

#include "vorn/patcher/clipboard.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vorn {
namespace {

// [SECTION] The patcher view class

struct view_rec {
    vn_object ob;
    View *state;  // owned by its patcher
};
vn_class *g_view_class = nullptr;

// A null pointer, a call before views_setup has made the class, or an object of another class
// gives null, so the cast here is done only on a matching record. The class test reads the object
// itself: a pointer whose view may already be gone has to pass view_exists first, as the late save
// answer does.
View *state_of(vn_object *x) {
    if (!x || !g_view_class || object_class(x) != g_view_class) return nullptr;
    return reinterpret_cast<view_rec *>(x)->state;
}

vn_err view_rect_get(vn_object *x, vn_object *, long *argc, vn_atom **argv) {
    View *v = state_of(x);
    return v ? rect_get_atoms(v->patcher->rect, argc, argv) : VN_ERR_INVALID_PTR;
}

// A window's size stays within its patcher's constraint, whoever sets it.
vn_err view_rect_set(vn_object *x, vn_object *, long argc, vn_atom *argv) {
    View *v = state_of(x);
    vn_rect r;
    if (!v) return VN_ERR_INVALID_PTR;
    // Atoms that do not make a rectangle end the set here, with the patcher's rectangle as it was.
    if (!atoms_to_rect(argc, argv, r, true)) return VN_ERR_BAD_ARG;
    // The rectangle is kept in the patcher and not in the view, so jpatcher_get_rect and
    // patcherview_get_rect answer the same value after this.
    v->patcher->rect = patcher_constrained(v->patcher, r);
    return VN_ERR_NONE;
}

// The caller's own list is used when it has room; otherwise atom_alloc makes one that passes to
// the caller. Either way the count comes back as 1.
vn_err view_long_get(long value, long *argc, vn_atom **argv) {
    char alloc;
    if (atom_alloc(argc, argv, &alloc) != VN_ERR_NONE) return VN_ERR_OUT_OF_MEM;
    atom_setlong(*argv, value);
    *argc = 1;
    return VN_ERR_NONE;
}

vn_err view_visible_get(vn_object *x, vn_object *, long *argc, vn_atom **argv) {
    View *v = state_of(x);
    return v ? view_long_get(v->visible, argc, argv) : VN_ERR_INVALID_PTR;
}

vn_err view_visible_set(vn_object *x, vn_object *, long argc, vn_atom *argv) {
    if (!state_of(x) || argc < 1) return VN_ERR_BAD_ARG;
    return patcherview_set_visible(x, (long)atom_getlong(argv));
}

// A view's title is its patcher's.
vn_err view_title_get(vn_object *x, vn_object *, long *argc, vn_atom **argv) {
    View *v = state_of(x);
    // The patcher object's own getter rules apply, its list handling and error codes included,
    // because the call is simply passed on.
    return v ? object_attr_getvalueof(v->patcher->obj, syms()->s_title, argc, argv) : VN_ERR_INVALID_PTR;
}

vn_err view_title_set(vn_object *x, vn_object *, long argc, vn_atom *argv) {
    View *v = state_of(x);
    // Setting the title through the view notifies twice: first the patcher's clients, from this
    // inner set, then the view's, from the outer set that called this setter. An error here stops
    // the second one.
    return v ? object_attr_setvalueof(v->patcher->obj, syms()->s_title, argc, argv) : VN_ERR_INVALID_PTR;
}

vn_err view_target_get(vn_object *x, vn_object *, long *argc, vn_atom **argv) {
    View *v = state_of(x);
    char alloc;
    if (!v) return VN_ERR_INVALID_PTR;
    if (atom_alloc(argc, argv, &alloc) != VN_ERR_NONE) return VN_ERR_OUT_OF_MEM;
    atom_setobj(*argv, v->commandtarget);
    *argc = 1;
    return VN_ERR_NONE;
}

vn_err view_target_set(vn_object *x, vn_object *, long argc, vn_atom *argv) {
    View *v = state_of(x);
    if (!v || argc < 1) return VN_ERR_BAD_ARG;
    // Only the atom's type is tested, so an object atom holding null is accepted and leaves the
    // window without a command owner.
    if (argv[0].a_type != VN_ATOM_OBJ) return VN_ERR_BAD_ARG;
    v->commandtarget = argv[0].a_w.w_obj;
    return VN_ERR_NONE;
}

void view_commandupdate(vn_object *x) {
    View *v = state_of(x);
    if (!v) return;
    // The list is emptied before the owner is looked up, so a window that lost its owner keeps no
    // states of the former one.
    v->states.clear();
    vn_object *owner = view_command_owner(x);
    if (!owner) return;
    // Only the names registered for the owner's class are listed. A save command that the class
    // does not register gets no entry here, though view_command_state answers 1 for it.
    for (vn_symbol *cmd : class_command_names(object_class(owner)))
        v->states.emplace_back(cmd, view_command_state(x, cmd));
}

void view_getsaverect(vn_object *x, double rect[4]) {
    View *v = state_of(x);
    // The four numbers go out as x, y, width, height; when x is not a view the caller's array
    // stays as it was.
    if (!v || !rect) return;
    rect[0] = v->patcher->rect.x;
    rect[1] = v->patcher->rect.y;
    rect[2] = v->patcher->rect.width;
    rect[3] = v->patcher->rect.height;
}

void add_attr(vn_class *c, const char *name, vn_symbol *type, vn_attr_getter get, vn_attr_setter set) {
    // These attributes have no field, so the two accessors are the only way to the value. Flags of
    // 0 leave both reading and setting open.
    class_addattr(c, attribute_new(name, type, 0, get, set));
}

}  // namespace

void views_setup() {
    // A second call changes nothing: the class, its attributes and the clipboard setup are all
    // behind this test.
    if (g_view_class) return;
    // The record size makes room for the state pointer after the object header; patcher_open_view
    // fills that pointer in once the object exists.
    g_view_class = class_make("patcherview", nullptr, nullptr, sizeof(view_rec));
    vn_common_symbols *s = syms();
    add_attr(g_view_class, s->s_rect->s_name, s->s_float64, view_rect_get, view_rect_set);
    add_attr(g_view_class, "visible", s->s_long, view_visible_get, view_visible_set);
    add_attr(g_view_class, s->s_title->s_name, s->s_sym, view_title_get, view_title_set);
    add_attr(g_view_class, s->s_commandtarget->s_name, s->s_objtype, view_target_get, view_target_set);
    class_addmethod(g_view_class, reinterpret_cast<vn_method>(view_commandupdate), "commandupdate", VN_ARG_END);
    class_addmethod(g_view_class, cant_entry<vn_getsaverect_fn>(view_getsaverect), "getsaverect",
                    VN_ARG_CANT, VN_ARG_END);
    clipboard_setup();
}

// [SECTION] Views

vn_object *patcher_firstview(Patcher *p) { return p && !p->views.empty() ? p->views.front()->obj : nullptr; }

View *view_of_object(vn_object *view) { return state_of(view); }

Patcher *patcher_of_view(vn_object *view) {
    View *v = state_of(view);
    return v ? v->patcher : nullptr;
}

bool view_visible(vn_object *view) {
    View *v = state_of(view);
    return v && v->visible;
}

std::string view_title(vn_object *view) {
    View *v = state_of(view);
    // object_attr_getsym gives a symbol even when the title cannot be read, so its name can be
    // taken without a null test.
    return v ? object_attr_getsym(v->patcher->obj, syms()->s_title)->s_name : "";
}

vn_rect patcher_constrained(const Patcher *p, vn_rect r) {
    // The minimum is applied before the maximum, so the maximum wins when they conflict: width 50
    // with minw 200 and maxw 100 becomes 200, then 100. A maximum of 0 or less sets no limit. The
    // last step turns a negative size into 0, and the position is passed through unchanged.
    double w = std::max(r.width, p->minw), h = std::max(r.height, p->minh);
    if (p->maxw > 0) w = std::min(w, p->maxw);
    if (p->maxh > 0) h = std::min(h, p->maxh);
    return vn_rect{r.x, r.y, std::max(w, 0.0), std::max(h, 0.0)};
}

bool patcher_open_view(Patcher *p) {
    // A patcher gets one view at most from here; asking again succeeds and leaves the existing
    // view and rectangle alone.
    if (!p->views.empty()) return true;
    // The constraint holds for the size a window opens at too, whatever rectangle the patcher
    // was made with.
    p->rect = patcher_constrained(p, p->rect);
    auto v = std::make_unique<View>();
    v->obj = object_alloc(g_view_class);
    // On failure the unique_ptr releases the View and nothing has been added to the patcher's
    // list.
    if (!v->obj) return false;
    v->patcher = p;
    // The record borrows the View, so the pointer is taken before the move below empties v. The
    // View itself does not move in memory when the list grows, which keeps this pointer valid for
    // as long as the patcher holds the View.
    reinterpret_cast<view_rec *>(v->obj)->state = v.get();
    p->views.push_back(std::move(v));
    return true;
}

void view_set_rect(vn_object *view, vn_rect r) {
    vn_atom a[4];
    rect_to_atoms(r, a);
    // Going through the attribute makes view_rect_set apply the constraint and the attribute code
    // send the notification; writing the patcher's rectangle directly would do neither.
    object_attr_setvalueof(view, syms()->s_rect, 4, a);
}

// [SECTION] Commands

namespace {

// Compares addresses only and never reads through the pointer it is given, so it can be asked
// about a view that may have been closed.
bool view_exists(vn_object *view) {
    for (Patcher *p : patchers_open())
        for (auto &v : p->views)
            if (v->obj == view) return true;
    return false;
}

bool is_save_command(vn_symbol *cmd) { return cmd == gensym("windsave") || cmd == gensym("windsaveas"); }

// Hands the chosen file to the owner's "saveto", as a save dialog does: a name given without
// an extension gets the default one. The window saves there next time without asking.
void save_chosen(View *v, vn_object *owner, std::string chosen, vn_pathid path, const char *ext) {
    auto saveto = cant_method<vn_saveto_fn>(owner, gensym("saveto"));
    if (!saveto) return;
    // A dot anywhere counts as an extension: "take.1" stays as it is, while "take" becomes
    // "take.json" for either "json" or ".json". An empty default adds nothing.
    if (ext[0] && chosen.find('.') == std::string::npos) {
        chosen += ext[0] == '.' ? ext : std::string(".") + ext;
        // The limit leaves room for the terminating zero. A name that is too long returns before
        // savename changes, so the earlier save target is kept.
        if (chosen.size() >= VN_MAX_PATH_CHARS) {
            object_error(owner, "cannot save: the file name is too long");
            return;
        }
    }
    // The target is stored before the owner is called, and the call below uses the local string.
    // Nothing in the view is read after saveto, which runs the owner's code.
    v->savename = chosen;
    v->savepath = path;
    saveto(owner, chosen.c_str(), path);
}

// The host's part of the save commands: a file from the save dialog (or the last one saved
// to), handed to the owner's "saveto". In a window the dialog asks without waiting: the
// answer comes from the loop later, when the view and its owner may be gone.
void window_save(View *v, vn_object *owner, bool ask) {
    // Looked up before any dialog, so nobody is asked for a file that the owner could not save to.
    auto saveto = cant_method<vn_saveto_fn>(owner, gensym("saveto"));
    if (!saveto) {
        object_error(owner, "cannot save: it has no saveto");
        return;
    }
    // "windsaveas" sets ask and comes to the dialog each time; "windsave" does so only while no
    // file is remembered.
    if (!ask && !v->savename.empty()) {
        saveto(owner, v->savename.c_str(), v->savepath);
        return;
    }
    short count = 0;
    vn_fourcc *types = nullptr;
    // Both type list and default extension are optional for an owner. Without them the dialog gets
    // a count of 0 and the extension stays empty. The type list belongs to this function
    // afterwards and is freed on both ways out below.
    if (auto typelist = cant_method<vn_gettypelist_fn>(owner, gensym("gettypelist"))) typelist(owner, &count, &types);
    char ext[VN_DEFEXT_MAX] = "";
    if (auto defext = cant_method<vn_getdefext_fn>(owner, gensym("getdefext"))) defext(owner, ext);
    // Ends the text even if the owner filled the whole buffer.
    ext[VN_DEFEXT_MAX - 1] = '\0';
    std::string suggestion = view_title(v->obj) + ext;
    vn_object *view = v->obj;
    std::string extension = ext;
    // The lambda holds the view's object pointer and a copy of the extension, not v, because the
    // View may be destroyed before the answer comes. The view is searched for before it is read,
    // and the answer is dropped if the window now has another owner or none.
    auto later = [view, owner, extension](const std::string &file) {
        View *now = view_exists(view) ? state_of(view) : nullptr;
        if (!now || view_command_owner(view) != owner) return;
        // The scope opened by view_command_run ended long before this runs, so the owner is made
        // the acting object again.
        ActingScope acting(owner);
        char name[VN_MAX_PATH_CHARS];
        vn_pathid path = 0;
        if (dialog_settle_save(file, name, &path) != VN_ERR_NONE) return;
        save_chosen(now, owner, name, path, extension.c_str());
    };
    // True means that the question is on its way and later will finish the save. False falls
    // through to the dialog that waits for its answer here.
    if (dialog_ask_later(true, suggestion, later)) {
        sysmem_freeptr(types);
        return;
    }
    char name[VN_MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", suggestion.c_str());
    vn_pathid path = 0;
    vn_fourcc type = 0;
    vn_err e = saveasdialog_extended(name, &path, &type, types, types ? count : 0);
    sysmem_freeptr(types);
    if (e != VN_ERR_NONE) return;
    save_chosen(v, owner, name, path, ext);
}

}  // namespace

vn_object *view_command_owner(vn_object *view) {
    View *v = state_of(view);
    // The pointer is cleared at the first question after the owner was freed, so callers get a
    // live object or null.
    if (v && v->commandtarget && !object_alive(v->commandtarget)) v->commandtarget = nullptr;
    return v ? v->commandtarget : nullptr;
}

long view_command_state(vn_object *view, vn_symbol *cmd) {
    vn_object *owner = view_command_owner(view);
    if (!owner) return -1;
    // A save command is enabled by the host when the owner's class has none of that name. Once the
    // class registers one, the owner decides.
    if (is_save_command(cmd) && !class_has_command(object_class(owner), cmd)) return 1;
    return command_enabled(owner, cmd);
}

bool view_command_known(vn_object *view, vn_symbol *cmd) {
    vn_object *owner = view_command_owner(view);
    return owner && (is_save_command(cmd) || class_has_command(object_class(owner), cmd));
}

bool view_command_run(vn_object *view, vn_symbol *cmd) {
    // A state of 1 also proves that the view and a live owner exist, so both are used below
    // without further tests.
    if (view_command_state(view, cmd) != 1) return false;
    View *v = state_of(view);
    vn_object *owner = v->commandtarget;
    ActingScope acting(owner);
    bool save = is_save_command(cmd);
    command_run(owner, cmd, nullptr);
    // The owner's own command may have closed the window, and the owner with it.
    if (save && view_exists(view) && v->commandtarget == owner)
        window_save(v, owner, cmd == gensym("windsaveas"));
    return true;
}

long view_command_checked(vn_object *view, vn_symbol *cmd) {
    vn_object *owner = view_command_owner(view);
    return owner ? command_checked(owner, cmd) : 0;
}

// [SECTION] Events

bool box_mouse(Box *b, const std::string &event, vn_point pt, long modifiers) {
    static const char *const kEvents[] = {"down", "drag", "up", "move", "enter", "leave"};
    // An unknown event is turned away before a method name is made from it.
    if (std::find_if(std::begin(kEvents), std::end(kEvents), [&](const char *e) { return event == e; }) ==
        std::end(kEvents))
        return false;
    // The focus moves before the method runs, so "mousedown" already finds its box focused, and b
    // is not needed after the object's code has run.
    if (event == "down" && b->patcher && (b->flags & VN_BOX_HILITE)) b->patcher->focus = b->inner;
    auto fn = cant_method<vn_mouse_fn>(b->inner, gensym(("mouse" + event).c_str()));
    // True says that the event name is known, not that the box has a method for it.
    if (!fn) return true;
    ActingScope acting(b->inner);
    fn(b->inner, patcher_firstview(b->patcher), pt, modifiers);
    return true;
}

bool box_dblclick(Box *b) {
    auto dblclick = cant_method<vn_dblclick_fn>(b->inner, gensym("dblclick"));
    if (!dblclick) return false;
    ActingScope acting(b->inner);
    dblclick(b->inner);
    return true;
}

bool box_drop(Box *b, const std::string &file) {
    auto accepts = cant_method<vn_acceptsdrag_fn>(b->inner, gensym("acceptsdrag"));
    if (!accepts) return false;
    ActingScope acting(b->inner);
    return accepts(b->inner, patcher_firstview(b->patcher), gensym(file.c_str())) != 0;
}

void box_key(Box *b, long keycode, long modifiers, long textcharacter) {
    // Both pointers are copied out of the box first, because the filter may close the window and
    // the box with it.
    vn_object *x = b->inner, *view = patcher_firstview(b->patcher);
    ActingScope acting(x);
    if (auto filter = cant_method<vn_keyfilter_fn>(x, gensym("keyfilter"))) {
        // The filter gets addresses and may rewrite the key; "key" below then sees the changed
        // values. Any answer but 0 consumes the key.
        if (filter(x, view, &keycode, &modifiers, &textcharacter) != 0) return;
        if (!box_of_object(x)) return;  // the filter closed the box's window
    }
    if (auto key = cant_method<vn_key_fn>(x, gensym("key")))
        key(x, view, keycode, modifiers, textcharacter);
}

// [SECTION] Windows made by modules

Patcher *window_find(const std::string &maker) {
    if (maker.empty()) return nullptr;
    Patcher *found = nullptr;
    // The loop does not stop at the first match, so the last one in the order of patchers_open is
    // the answer.
    for (Patcher *p : patchers_open())
        if (p->by_code && p->maker == maker) found = p;
    return found;
}

}  // namespace vorn

using namespace vorn;

// [SECTION] Host calls

extern "C" {

VN_EXPORT vn_err jpatcher_get_rect(vn_object *patcher, vn_rect *rect) {
    Patcher *p = patcher_of_object(patcher);
    if (!p || !rect) return VN_ERR_INVALID_PTR;
    *rect = p->rect;
    return VN_ERR_NONE;
}

VN_EXPORT vn_object *jpatcher_get_firstview(vn_object *patcher) {
    // A pointer that is no patcher and a patcher without a view both give null, since
    // patcher_firstview accepts null.
    return patcher_firstview(patcher_of_object(patcher));
}

VN_EXPORT vn_err jpatcher_set_dirty(vn_object *patcher, long dirty) {
    Patcher *p = patcher_of_object(patcher);
    if (!p) return VN_ERR_INVALID_PTR;
    patcher_set_changed(p, dirty != 0);
    return VN_ERR_NONE;
}

VN_EXPORT vn_err patcherview_get_rect(vn_object *patcherview, vn_rect *rect) {
    View *v = state_of(patcherview);
    if (!v || !rect) return VN_ERR_INVALID_PTR;
    *rect = v->patcher->rect;
    return VN_ERR_NONE;
}

VN_EXPORT vn_err patcherview_set_visible(vn_object *patcherview, long visible) {
    View *v = state_of(patcherview);
    if (!v) return VN_ERR_INVALID_PTR;
    // Any value but 0 is stored as 1. A direct call sends no notification; setting the "visible"
    // attribute comes through here as well and does send one.
    v->visible = visible != 0;
    return VN_ERR_NONE;
}

}  // extern "C"
