// tablewindow.h: the editor window a `table` box opens: a host patcher holding one view on the
// box's table. The box reaches into this record to retitle the window, rebind its view and read
// its rectangle; the class itself registers in "nobox" as "tablewindow".
#pragma once

#include "host/vn.h"
#include "storage/tabledata.h"

struct table;

struct tablewindow {
    vn_object w_ob;
    table *tablebox;          // the box that owns the window; set by "attachtable"
    vn_object *view;          // the view inside the patcher
    vn_object *patcher;       // the window's patcher; null once it announced its freeing
    vn_object *patcherview;   // the window on screen; null until first opened
    tabledata *store;         // the store the window was attached with
};

// The internal methods the box calls, with the exact types the window registers them with:
//   "attachtable"  void (vn_object *window, table *box, tabledata *store)
//   "open"         void (vn_object *window)
using tablewindow_attachtable_fn = void (*)(vn_object *, table *, tabledata *);
using tablewindow_open_fn = void (*)(vn_object *);
