// tablewindow.cpp: the editor window: a host patcher made by code holding one view, kept
// filling the window; the tool, zoom and save commands; the rectangle handed back to the box
// when the window goes; and the calls through which the box reaches its window. The edit
// commands are in tablewindow_edit.cpp.
#include "table/tablewindow.h"

#include "support/guards.h"
#include "support/methods.h"
#include "support/symbols.h"
#include "view/grafel.h"
#include "view/operations.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

vn_class *g_tablewindow_class;

namespace {

constexpr double kViewMargin = 5;     // the view's distance from the left and top
constexpr double kViewShrink = 8;     // width and height less than the window's
constexpr const char *kConstraint = "constrain 150 170 2048 2048";
constexpr const char *kDefExt = ".txt";
constexpr int kPatcherEntries = 6;    // the attribute arguments of the patcher's creation text

tablewindow *window_of(vn_object *x) { return reinterpret_cast<tablewindow *>(x); }

// Attaches the window to a server; a server the host does not know yet is registered under a
// name of its own first, since only registered objects can be attached to.
bool attach(tablewindow *x, vn_object *server) {
    if (object_attach_byptr(&x->w_ob, server) == VN_ERR_NONE) return true;
    if (!object_register(module_symbols()->s_nobox, symbol_unique(), server)) return false;
    return object_attach_byptr(&x->w_ob, server) == VN_ERR_NONE;
}

// The patcher of the window's creation text, without a view yet; null when it cannot be made
// whole (an entry of its text missing counts).
vn_object *make_patcher(const double r[4]) {
    // Four numbers of at most 309 digits before the point and 6 after: always room.
    char text[1600];
    int n = std::snprintf(text, sizeof text,
                          "@defrect %.6f %.6f %.6f %.6f @title Untitled @presentation 0 "
                          "@createowner 0 @locked 1 @toolbarid tablewindow",
                          r[0], r[1], r[2], r[3]);
    if (n < 0 || n >= int(sizeof text)) return nullptr;
    long argc = 0;
    vn_atom *argv = nullptr;
    if (atom_setparse(&argc, &argv, text) != VN_ERR_NONE) return nullptr;
    atoms_guard parsed(argv);
    vn_dictionary *d = dictionary_new();
    if (!d) return nullptr;
    dict_guard dict(d);
    attr_args_dictionary(d, static_cast<short>(argc), argv);
    if (dictionary_getentrycount(d) != kPatcherEntries) return nullptr;
    vn_atom a;
    atom_setobj(&a, d);
    return object_new_typed(module_symbols()->s_nobox, module_symbols()->s_patcher, 1, &a);
}

// Keeps the view filling the window, less its margins.
void fitview(tablewindow *x) {
    vn_rect r;
    if (!x->view || !x->patcherview || patcherview_get_rect(x->patcherview, &r) != VN_ERR_NONE)
        return;
    vn_rect v{kViewMargin, kViewMargin, r.width - kViewShrink, r.height - kViewShrink};
    jbox_set_rect_for_view(x->view, x->patcherview, &v);
}

// The window's rectangle as the box saves it: the view on screen asked for what it keeps.
bool saved_rect(tablewindow *x, double r[4]) {
    return x->patcherview && module_call<vn_getsaverect_fn>(x->patcherview, g_words.getsaverect, r);
}

// The box hears of a rectangle on screen other than the one it heard of last: a window the
// host placed where it asked, or set to the size it had, changes nothing.
void follow_rect(tablewindow *x) {
    double r[4];
    if (!saved_rect(x, r) || std::equal(r, r + 4, x->shown)) return;
    std::copy(r, r + 4, x->shown);
    if (x->tablebox) table_editormoved(x->tablebox);
}

long tool_number(vn_symbol *command) {
    if (command == g_words.penciltool) return GRAFEL_TOOL_PENCIL;
    if (command == g_words.handtool) return GRAFEL_TOOL_HAND;
    if (command == g_words.linetool) return GRAFEL_TOOL_LINE;
    if (command == g_words.selecttool) return GRAFEL_TOOL_SELECT;
    return -1;
}

}  // namespace

// [SECTION] creation and freeing

void *tablewindow_new(vn_symbol *, long argc, vn_atom *argv) {
    auto *x = reinterpret_cast<tablewindow *>(object_alloc(g_tablewindow_class));
    if (!x) return nullptr;
    double r[4] = {0, 0, 0, 0};
    for (long i = 0; i < 4 && i < argc; ++i) r[i] = atom_getfloat(argv + i);
    x->tablebox = nullptr;
    x->view = x->patcher = x->patcherview = nullptr;
    x->store = nullptr;
    std::copy(r, r + 4, x->shown);

    // Short of anything a window needs, there is no window: the freer takes back what was made.
    x->patcher = make_patcher(r);
    if (!x->patcher ||
        object_method_parse(x->patcher, g_words.window, kConstraint, nullptr) != VN_ERR_NONE ||
        !attach(x, x->patcher)) {
        object_free(&x->w_ob);
        return nullptr;
    }
    vn_rect pr{};
    jpatcher_get_rect(x->patcher, &pr);
    x->view = newobject_sprintf(x->patcher, "@vornclass grafel @patching_rect %.6f %.6f %.6f %.6f",
                                kViewMargin, kViewMargin, pr.width - kViewShrink,
                                pr.height - kViewShrink);
    if (!x->view || !attach(x, x->view)) {
        object_free(&x->w_ob);
        return nullptr;
    }
    return x;
}

void tablewindow_free(tablewindow *x) {
    if (table *box = x->tablebox) {
        double r[4] = {0, 0, 0, 0};
        table_editorgone(box, saved_rect(x, r) ? r : nullptr);
    }
    if (x->patcherview) object_detach_byptr(&x->w_ob, x->patcherview);
    if (x->view) object_detach_byptr(&x->w_ob, x->view);
    if (x->patcher) {
        object_detach_byptr(&x->w_ob, x->patcher);
        freeobject(x->patcher);  // the view goes with it
    }
    x->patcher = x->patcherview = x->view = nullptr;
}

// [SECTION] internal methods

void tablewindow_attachtable(tablewindow *x, table *box, tabledata *store) {
    x->tablebox = box;
    x->store = store;
    if (!x->view) return;
    module_call<grafel_setdata_fn>(x->view, module_symbols()->s_setdata, store);
    jbox_redraw(reinterpret_cast<vn_box *>(x->view));
    table_editorshows(box, x->view);
}

void tablewindow_open(tablewindow *x) {
    vn_symbol *name = x->tablebox
                          ? object_attr_getsym(reinterpret_cast<vn_object *>(x->tablebox), g_words.name)
                          : module_symbols()->s_nothing;
    if (x->patcherview) {
        patcherview_set_visible(x->patcherview, 1);
        return;
    }
    if (!x->patcher) return;
    if (name != module_symbols()->s_nothing) object_attr_setsym(x->patcher, module_symbols()->s_title, name);
    object_method_typed(x->patcher, module_symbols()->s_openwindow, 0, nullptr, nullptr);
    vn_object *pv = jpatcher_get_firstview(x->patcher);
    if (!pv || !attach(x, pv)) return;  // not on screen: the box takes the window back
    x->patcherview = pv;
    saved_rect(x, x->shown);
    object_attr_setobj(pv, module_symbols()->s_commandtarget, &x->w_ob);
}

vn_err tablewindow_notify(tablewindow *x, vn_symbol *, vn_symbol *msg, vn_object *sender,
                          void *data) {
    if (msg == module_symbols()->s_free && sender && sender == x->patcher) {
        // The window was closed: the patcher is on its way out and takes the view with it.
        object_detach_byptr(&x->w_ob, x->patcher);
        x->patcher = nullptr;
        freeobject(&x->w_ob);
    } else if (msg == module_symbols()->s_attr_modified && sender && sender == x->patcherview) {
        vn_symbol *attr = nullptr;
        if (data)
            module_call<vn_getname_fn>(static_cast<vn_object *>(data), module_symbols()->s_getname, &attr);
        if (attr == module_symbols()->s_rect) {
            fitview(x);
            follow_rect(x);
        }
    } else if ((msg == g_words.selectionupdated || msg == g_words.historyupdated) && x->patcherview) {
        object_method_typed(x->patcherview, g_words.commandupdate, 0, nullptr, nullptr);
    }
    return VN_ERR_NONE;
}

vn_err tablewindow_updatecommand(tablewindow *x, vn_symbol *command, long *enabled) {
    if (enabled) *enabled = 1;
    return object_commandenabled(&x->w_ob, command, enabled);
}

void tablewindow_getdeftype(tablewindow *, vn_fourcc *type) {
    if (type) *type = VN_FILETYPE_TEXT;
}

void tablewindow_gettypelist(tablewindow *, short *count, vn_fourcc **types) {
    *types = reinterpret_cast<vn_fourcc *>(sysmem_newptr(sizeof(vn_fourcc)));
    *count = *types ? 1 : 0;
    if (*types) (*types)[0] = VN_FILETYPE_TEXT;
}

vn_err tablewindow_getdefext(tablewindow *, char *ext) {
    std::memcpy(ext, kDefExt, std::strlen(kDefExt) + 1);
    return VN_ERR_NONE;
}

// [SECTION] menu commands

long tablewindow_tool(tablewindow *x, vn_symbol *command) {
    if (x->view) object_method_typed(x->view, command, 0, nullptr, nullptr);
    return 0;
}

long tablewindow_toolstate(tablewindow *x, vn_symbol *command) {
    long n = tool_number(command);
    if (!x->view || n < 0) return 1;
    jmenu_command_setstate(&x->w_ob, command, object_attr_getlong(x->view, g_words.tool) == n);
    return 1;
}

long tablewindow_zoomin(tablewindow *x, vn_symbol *) {
    if (x->view) object_method_typed(x->view, g_words.zoom_in, 0, nullptr, nullptr);
    return 0;
}

long tablewindow_zoomout(tablewindow *x, vn_symbol *) {
    if (x->view) object_method_typed(x->view, g_words.zoom_out, 0, nullptr, nullptr);
    return 0;
}

// Saving is the host's: it asks for the file and calls "saveto".
long tablewindow_windsave(tablewindow *, vn_symbol *) { return 0; }
long tablewindow_windsaveas(tablewindow *, vn_symbol *) { return 0; }

long tablewindow_alwaysenabled(tablewindow *, vn_symbol *) { return 1; }
long tablewindow_neverenabled(tablewindow *, vn_symbol *) { return 0; }

// [SECTION] registration

namespace {
template <auto F>
vn_command_fn command() {
    return &module_thunk<F>::call;
}
}  // namespace

void tablewindow_classinit() {
    vn_class *c = class_new("tablewindow", reinterpret_cast<vn_method>(&tablewindow_new),
                            &module_thunk<tablewindow_free>::call, sizeof(tablewindow), nullptr,
                            0, VN_ARG_CANT, VN_ARG_END);
    const reg_message methods[] = {
        reg_method_of<tablewindow_notify, vn_notify_fn>("notify"),
        reg_method_of<tablewindow_attachtable, tablewindow_attachtable_fn>("attachtable"),
        reg_method_of<tablewindow_updatecommand, vn_updatecommand_fn>("updatecommand"),
        reg_method_of<tablewindow_saveto, vn_saveto_fn>("saveto"),
        reg_method_of<tablewindow_getdeftype, vn_getdeftype_fn>("getdeftype"),
        reg_method_of<tablewindow_gettypelist, vn_gettypelist_fn>("gettypelist"),
        reg_method_of<tablewindow_getdefext, vn_getdefext_fn>("getdefext"),
        reg_method_of<tablewindow_open, tablewindow_open_fn>("open"),
        reg_message_of<tablewindow_importcolumn>(
            "importcolumn", "importcolumn FILE COLUMN: imports that column (or channel) of the file "
                            "into the view, as Import... asks"),
    };
    reg_add_messages(c, methods);

    struct cmd {
        const char *name;
        vn_command_fn fn;
        vn_enabler_fn enabler;
    };
    const cmd commands[] = {
        {"cut", command<tablewindow_cut>(), command<tablewindow_hasselection>()},
        {"copy", command<tablewindow_copy>(), command<tablewindow_hasselection>()},
        {"paste", command<tablewindow_paste>(), command<tablewindow_canpaste>()},
        {"clr", command<tablewindow_clr>(), command<tablewindow_hasselection>()},
        {"selectall", command<tablewindow_selectall>(), command<tablewindow_alwaysenabled>()},
        {"windsaveas", command<tablewindow_windsaveas>(), command<tablewindow_alwaysenabled>()},
        {"windsave", command<tablewindow_windsave>(), command<tablewindow_alwaysenabled>()},
        {"penciltool", command<tablewindow_tool>(), command<tablewindow_toolstate>()},
        {"handtool", command<tablewindow_tool>(), command<tablewindow_toolstate>()},
        {"selecttool", command<tablewindow_tool>(), command<tablewindow_toolstate>()},
        {"linetool", command<tablewindow_tool>(), command<tablewindow_toolstate>()},
        {"zoomin", command<tablewindow_zoomin>(), command<tablewindow_neverenabled>()},
        {"zoomout", command<tablewindow_zoomout>(), command<tablewindow_neverenabled>()},
        {"undo", command<tablewindow_undo>(), command<tablewindow_canundo>()},
        {"redo", command<tablewindow_redo>(), command<tablewindow_canredo>()},
        {"zoomselection", command<tablewindow_zoomselection>(), command<tablewindow_canzoomselection>()},
        {"zoomfit", command<tablewindow_zoomfit>(), command<tablewindow_canzoomfit>()},
        {"zoomback", command<tablewindow_zoomback>(), command<tablewindow_canzoomback>()},
    };
    // The view's operations that need no argument, passed on to it, then the files.
    const cmd after_operations[] = {
        {"import", command<tablewindow_import>(), command<tablewindow_canimport>()},
        {"export", command<tablewindow_export>(), command<tablewindow_alwaysenabled>()},
        {"exportpicture", command<tablewindow_exportpicture>(), command<tablewindow_alwaysenabled>()},
        {"showaxes", command<tablewindow_toggle>(), command<tablewindow_togglestate>()},
        {"showgrid", command<tablewindow_toggle>(), command<tablewindow_togglestate>()},
        {"drawpoints", command<tablewindow_drawstyle>(), command<tablewindow_drawstylestate>()},
        {"drawbars", command<tablewindow_drawstyle>(), command<tablewindow_drawstylestate>()},
        {"drawlines", command<tablewindow_drawstyle>(), command<tablewindow_drawstylestate>()},
        {"drawsteps", command<tablewindow_drawstyle>(), command<tablewindow_drawstylestate>()},
        {"fitrange", command<tablewindow_fitrange>(), command<tablewindow_alwaysenabled>()},
    };
    for (const cmd &k : commands) class_addcommand(c, k.fn, k.enabler, 0, k.name);
    for (const grafel_op_message &m : grafel_op_messages()) {
        if (!grafel_op_needsnone(m)) continue;
        class_addcommand(c, command<tablewindow_operation>(), command<tablewindow_canoperate>(), 0,
                         m.name);
    }
    for (const cmd &k : after_operations) class_addcommand(c, k.fn, k.enabler, 0, k.name);
    for (const grafel_op_message &m : grafel_op_messages(true)) {
        if (!grafel_op_needsnone(m)) continue;
        class_addcommand(c, command<tablewindow_operation>(), command<tablewindow_canoperate>(), 0,
                         m.name);
    }
    class_addcommand(c, command<tablewindow_sortdown>(), command<tablewindow_canoperate>(), 0, "sortdown");

    class_register(module_symbols()->s_nobox, c);
    g_tablewindow_class = c;
}

// [SECTION] what the box asks of its window

vn_object *tablewindow_create(table *box) {
    double r[4];
    table_editorrect(box, r);
    vn_atom rect[4];
    for (int i = 0; i < 4; ++i) atom_setfloat(rect + i, r[i]);
    vn_object *w = object_new_imp(module_symbols()->s_nobox, g_words.tablewindow, module_symbols()->s_nothing, 4, rect);
    if (w) module_call<tablewindow_attachtable_fn>(w, g_words.attachtable, box, table_store(box));
    return w;
}

bool tablewindow_show(vn_object *window) {
    module_call<tablewindow_open_fn>(window, g_words.open);
    return window_of(window)->patcherview != nullptr;
}

void tablewindow_close(vn_object *window) { object_free(window); }

void tablewindow_follow(vn_object *window, vn_symbol *name, tabledata *store) {
    tablewindow *w = window_of(window);
    // A table without a name keeps the title a window opened on it has.
    vn_symbol *title = name != module_symbols()->s_nothing ? name : g_words.untitled;
    if (w->patcher) object_attr_setsym(w->patcher, module_symbols()->s_title, title);
    // The store itself, not its name: a box renamed to the empty name moves to a private table
    // that no name reaches, and the view must show that one.
    if (w->view) {
        module_call<grafel_setdata_fn>(w->view, module_symbols()->s_setdata, store);
        jbox_redraw(reinterpret_cast<vn_box *>(w->view));  // the view shows another table now
    }
}

bool tablewindow_getrect(vn_object *window, double rect[4]) { return saved_rect(window_of(window), rect); }
