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
