// tablewindow.cpp: the editor window: what the box asks of it.
#include "table/tablewindow.h"

#include "support/guards.h"
#include "support/methods.h"
#include "support/symbols.h"
#include "table/table.h"

// [SECTION] what the box asks of its window

vn_object *tablewindow_create(table *box) {
    vn_atom rect[4];
    for (int i = 0; i < 4; ++i) atom_setfloat(rect + i, box->t.editorrect[i]);
    vn_object *w = object_new_imp(module_symbols()->s_nobox, gensym("tablewindow"),
                                  empty_symbol(), 4, rect);
    if (w) module_call<void>(w, gensym("attachtable"), nullptr, box, box->t.store);
    return w;
}

void tablewindow_show(vn_object *window) { module_call<void>(window, gensym("open"), nullptr); }

void tablewindow_close(vn_object *window) { object_free(window); }

void tablewindow_follow(vn_object *window, vn_symbol *name, tabledata *store) {
    auto *w = reinterpret_cast<tablewindow *>(window);
    if (w->patcher) object_attr_setsym(w->patcher, module_symbols()->s_title, name);
    // The store itself, not its name: a box renamed to the empty name moves to a private table
    // that no name reaches, and the view must show that one.
    if (w->view) module_call<void>(w->view, gensym("setdata"), nullptr, store);
}

bool tablewindow_getrect(vn_object *window, double rect[4]) {
    vn_object *pv = reinterpret_cast<tablewindow *>(window)->patcherview;
    if (!pv) return false;
    vn_atom a[4];
    // A view may answer with a list of its own making, which the guard releases.
    getter_atoms got(a, 4);
    vn_err err = object_attr_getvalueof(pv, module_symbols()->s_rect, &got.argc, &got.argv);
    bool ok = err == VN_ERR_NONE && got.argc == 4;
    if (ok)
        for (int i = 0; i < 4; ++i) rect[i] = atom_getfloat(got.argv + i);
    return ok;
}
