// tablewindow.h: the editor window a `table` box opens: a host patcher holding one view on the
// box's table, with the menu commands for the tools, zooming, the clipboard and saving. The box
// reaches its window only through the functions at the end of this file.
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
    tabledata *store;         // the store the window was attached with; the edit commands
                              // work on the view's store, which follows the box
};

// [SECTION] what the box asks of its window

// A new window at the box's editor rectangle, showing the box's store; null when it cannot be
// made. The box owns it and frees it with tablewindow_close. [main]
vn_object *tablewindow_create(table *box);
// Shows the window and brings it forward; the first time, opens it on screen. [main]
void tablewindow_show(vn_object *window);
// Frees the window; on its way out it hands its rectangle back to the box and clears the box's
// `editor` and `editbox`. [main]
void tablewindow_close(vn_object *window);
// After the box was rebound: the title shows the name, the view shows the store. [main]
void tablewindow_follow(vn_object *window, vn_symbol *name, tabledata *store);
// The window's rectangle on screen (left, top, width, height); false when it was never opened.
bool tablewindow_getrect(vn_object *window, double rect[4]);
