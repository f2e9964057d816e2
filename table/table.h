// table.h: the `table` box: a plain box with two inlets and two outlets that answers the table
// messages through its engine record, opens an editor window on a double-click, and saves its
// table and editor state with the patcher.
#pragma once

#include "engine/commontable.h"
#include "host/vn.h"

#include <cstdint>

struct table {
    vn_object t_ob;
    commontable t;       // all table state of the box
    vn_object *editor;   // the tablewindow while it exists, else null
    uint8_t showeditor;  // storage of the attribute; the box never reads it
};

// Registers "table" in "box" and keeps it in g_table_class, for the creator.
void table_classinit();
extern vn_class *g_table_class;

void *table_new(vn_symbol *s, long argc, vn_atom *argv);
void table_free(table *x);

// [SECTION] the editor window
void table_dblclick(table *x);     // creates the window when there is none, then shows it
void table_closeeditor(table *x);  // frees the window, if any
void table_open(table *x);         // table_dblclick, deferred
void table_wclose(table *x);       // table_closeeditor, deferred
void table_updateeditor(table *x, vn_symbol *name);
// What the editor window asks of its box and tells it: table/tablewindow.h.

// [SECTION] names and ranges
void table_retype(table *x, vn_symbol *s, long argc, vn_atom *argv);
void table_refer(table *x, vn_symbol *name);
vn_err table_setname(table *x, vn_object *attr, long argc, vn_atom *argv);
// The range message, as the engine takes it (commontable_tabrange).
void table_tabrange(table *x, vn_int n);

// [SECTION] host calls
vn_err table_notify(table *x, vn_symbol *sendername, vn_symbol *msg, vn_object *sender, void *data);
vn_object *table_getdata(table *x);

// [SECTION] persistence
void table_appendtodictionary(table *x, vn_dictionary *d);
