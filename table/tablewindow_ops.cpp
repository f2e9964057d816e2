// tablewindow_ops.cpp: the editor's Table menu (the operations on the selected run of its
// view, or on the whole table) and the View menu's zoom to the selection, to fit and back.
// Each command is the view's message of the same name, so the keys, the menu and a message
// take one road.
#include "table/tablewindow.h"

#include "view/geometry.h"
#include "view/grafel.h"

namespace {

long pass_on(tablewindow *x, vn_symbol *command) {
    if (!x->view) return -1;
    object_method_typed(x->view, command, 0, nullptr, nullptr);
    return 0;
}

}  // namespace

long tablewindow_operation(tablewindow *x, vn_symbol *command) {
    grafel *v = view_of(x);
    if (!v || v->readonly) return -1;
    return pass_on(x, command);
}

long tablewindow_canoperate(tablewindow *x, vn_symbol *) {
    grafel *v = view_of(x);
    return v && !v->readonly;
}

long tablewindow_zoomselection(tablewindow *x, vn_symbol *command) {
    if (!tablewindow_canzoomselection(x, command)) return -1;
    return pass_on(x, command);
}

long tablewindow_zoomfit(tablewindow *x, vn_symbol *command) { return pass_on(x, command); }

long tablewindow_zoomback(tablewindow *x, vn_symbol *command) {
    if (!tablewindow_canzoomback(x, command)) return -1;
    return pass_on(x, command);
}

long tablewindow_canzoomselection(tablewindow *x, vn_symbol *) {
    grafel *v = view_of(x);
    return v && grafel_hasselection(v);
}

long tablewindow_canzoomfit(tablewindow *x, vn_symbol *) {
    grafel *v = view_of(x);
    return v && grafel_canzoomout(v);
}

long tablewindow_canzoomback(tablewindow *x, vn_symbol *) {
    grafel *v = view_of(x);
    return v && grafel_canzoomback(v);
}

namespace {

// The attribute that a toggle of the View menu turns on and off.
vn_symbol *toggled(vn_symbol *command) {
    if (command == gensym("showaxes")) return gensym("axes");
    if (command == gensym("showgrid")) return gensym("grid");
    return nullptr;
}

// The draw style that a command of the View menu sets; -1 for none.
long style_of(vn_symbol *command) {
    const char *const names[] = {"drawpoints", "drawbars", "drawlines", "drawsteps"};
    for (long i = 0; i < 4; ++i)
        if (command == gensym(names[i])) return i;
    return -1;
}

}  // namespace

// Through the attribute's setter, so that the patcher learns of the change as of any set.
long tablewindow_toggle(tablewindow *x, vn_symbol *command) {
    vn_symbol *attr = toggled(command);
    if (!x->view || !attr) return -1;
    object_attr_setlong(x->view, attr, object_attr_getlong(x->view, attr) ? 0 : 1);
    jbox_redraw(reinterpret_cast<vn_box *>(x->view));
    return 0;
}

long tablewindow_togglestate(tablewindow *x, vn_symbol *command) {
    vn_symbol *attr = toggled(command);
    if (!x->view || !attr) return 1;
    jmenu_command_setstate(&x->w_ob, command, object_attr_getlong(x->view, attr) != 0);
    return 1;
}

long tablewindow_drawstyle(tablewindow *x, vn_symbol *command) {
    long style = style_of(command);
    if (!x->view || style < 0) return -1;
    object_attr_setlong(x->view, gensym("drawstyle"), style);
    jbox_redraw(reinterpret_cast<vn_box *>(x->view));
    return 0;
}

long tablewindow_drawstylestate(tablewindow *x, vn_symbol *command) {
    long style = style_of(command);
    if (!x->view || style < 0) return 1;
    jmenu_command_setstate(&x->w_ob, command, object_attr_getlong(x->view, gensym("drawstyle")) == style);
    return 1;
}

long tablewindow_fitrange(tablewindow *x, vn_symbol *command) { return pass_on(x, command); }

long tablewindow_sortdown(tablewindow *x, vn_symbol *) {
    grafel *v = view_of(x);
    if (!v || v->readonly) return -1;
    vn_atom down;
    atom_setsym(&down, gensym("down"));
    object_method_typed(x->view, gensym("sort"), 1, &down, nullptr);
    return 0;
}
