// tablewindow.h: the editor window a `table` box opens: a host patcher holding one view on the
// box's table, with the menu commands for the tools, zooming, the clipboard and saving. The box
// and its window reach each other only through the two sections at the end of this file: the
// window knows no field of the box, and reaches the table through its view or the box.
#pragma once

#include "host/vn.h"

#include <cstdint>

struct grafel;
struct table;
struct tabledata;

struct tablewindow {
    vn_object w_ob;
    table *tablebox;          // the box that owns the window; set by "attachtable"
    vn_object *view;          // the view inside the patcher
    vn_object *patcher;       // the window's patcher; null once it announced its freeing
    vn_object *patcherview;   // the window on screen; null until first opened
    tabledata *store;         // the store the window was attached with; the edit commands
                              // work on the view's store, which follows the box
    double shown[4];          // the rectangle on screen the box last heard of
};

// The view inside the window; null when none was made.
inline grafel *view_of(const tablewindow *x) { return reinterpret_cast<grafel *>(x->view); }

// Registers "tablewindow" in "nobox" and keeps it in g_tablewindow_class, for the creator.
void tablewindow_classinit();
extern vn_class *g_tablewindow_class;

// [SECTION] the class (tablewindow.cpp)
void *tablewindow_new(vn_symbol *s, long argc, vn_atom *argv);  // left, top, width, height
void tablewindow_free(tablewindow *x);
void tablewindow_attachtable(tablewindow *x, table *box, tabledata *store);
void tablewindow_open(tablewindow *x);
// "attachtable" and "open" (VN_ARG_CANT) as the box calls them.
using tablewindow_attachtable_fn = void (*)(vn_object *window, table *box, tabledata *store);
using tablewindow_open_fn = void (*)(vn_object *window);
vn_err tablewindow_notify(tablewindow *x, vn_symbol *sendername, vn_symbol *msg,
                          vn_object *sender, void *data);
vn_err tablewindow_updatecommand(tablewindow *x, vn_symbol *command, long *enabled);
vn_err tablewindow_saveto(tablewindow *x, const char *name, vn_pathid path);
void tablewindow_getdeftype(tablewindow *x, vn_fourcc *type);
void tablewindow_gettypelist(tablewindow *x, short *count, vn_fourcc **types);  // caller frees
vn_err tablewindow_getdefext(tablewindow *x, char *ext);

// Menu commands answer a code of their own; enablers answer 1 (available) or 0.
long tablewindow_tool(tablewindow *x, vn_symbol *command);
long tablewindow_toolstate(tablewindow *x, vn_symbol *command);
long tablewindow_zoomin(tablewindow *x, vn_symbol *command);
long tablewindow_zoomout(tablewindow *x, vn_symbol *command);
long tablewindow_windsave(tablewindow *x, vn_symbol *command);
long tablewindow_windsaveas(tablewindow *x, vn_symbol *command);
long tablewindow_alwaysenabled(tablewindow *x, vn_symbol *command);
long tablewindow_neverenabled(tablewindow *x, vn_symbol *command);

// [SECTION] edit commands (tablewindow_edit.cpp), on the selection and the table of the view
long tablewindow_cut(tablewindow *x, vn_symbol *command);
long tablewindow_copy(tablewindow *x, vn_symbol *command);   // -1 when nothing is selected
long tablewindow_paste(tablewindow *x, vn_symbol *command);
long tablewindow_clr(tablewindow *x, vn_symbol *command);    // -1 when nothing is selected
long tablewindow_selectall(tablewindow *x, vn_symbol *command);
long tablewindow_hasselection(tablewindow *x, vn_symbol *command);
long tablewindow_canpaste(tablewindow *x, vn_symbol *command);
// The view's history: -1 when there is no step to take; enabled when there is one.
long tablewindow_undo(tablewindow *x, vn_symbol *command);
long tablewindow_redo(tablewindow *x, vn_symbol *command);
long tablewindow_canundo(tablewindow *x, vn_symbol *command);
long tablewindow_canredo(tablewindow *x, vn_symbol *command);
// [SECTION] the Table menu and zooming (tablewindow_ops.cpp): each passes the command on to the
// view as its message; -1 when there is nothing to act on
long tablewindow_operation(tablewindow *x, vn_symbol *command);  // reverse, rotate, invert, ...
long tablewindow_canoperate(tablewindow *x, vn_symbol *command);  // the view is not read-only
long tablewindow_zoomselection(tablewindow *x, vn_symbol *command);
long tablewindow_zoomfit(tablewindow *x, vn_symbol *command);
long tablewindow_zoomback(tablewindow *x, vn_symbol *command);
long tablewindow_canzoomselection(tablewindow *x, vn_symbol *command);  // a run is selected
long tablewindow_canzoomfit(tablewindow *x, vn_symbol *command);        // the view is zoomed
long tablewindow_canzoomback(tablewindow *x, vn_symbol *command);       // a zoom to go back to
// View > Show Axes and Show Grid turn the view's attribute on or off, checked while it is on;
// Points, Bars, Lines and Steps set its draw style, the current one checked; Fit Range is the
// view's "fitrange". Table > Sort Descending is the view's "sort down".
long tablewindow_toggle(tablewindow *x, vn_symbol *command);       // showaxes, showgrid
long tablewindow_togglestate(tablewindow *x, vn_symbol *command);
long tablewindow_drawstyle(tablewindow *x, vn_symbol *command);    // drawpoints ... drawsteps
long tablewindow_drawstylestate(tablewindow *x, vn_symbol *command);
long tablewindow_fitrange(tablewindow *x, vn_symbol *command);
long tablewindow_sortdown(tablewindow *x, vn_symbol *command);

// File > Import... (the view's "import": plain numbers, asked with the open dialog, into the
// table the view shows, as one step of its history; not for a read-only view), Export... (the
// view's "export" to the file asked for: one value a line, or index,value lines for a name
// ending in .csv) and Export Picture... (the view as a PNG, SVG or PDF by the name's end);
// tablewindow_files.cpp, with "saveto" (the box's table as a table file).
long tablewindow_import(tablewindow *x, vn_symbol *command);
long tablewindow_canimport(tablewindow *x, vn_symbol *command);
// The column (or channel) chosen for a file: `importcolumn FILE COLUMN` sends the view's
// `import FILE COLUMN`.
void tablewindow_importcolumn(tablewindow *x, vn_symbol *sel, long argc, vn_atom *argv);
long tablewindow_export(tablewindow *x, vn_symbol *command);
long tablewindow_exportpicture(tablewindow *x, vn_symbol *command);

// Selects [start, end) within the view's table, then redraws.
void tablewindow_selectrange(tablewindow *x, int64_t start, int64_t end);

// [SECTION] what the box asks of its window

// A new window at the box's editor rectangle, showing the box's store; null when it cannot be
// made. The box owns it and frees it with tablewindow_close. [main]
vn_object *tablewindow_create(table *box);
// Shows the window and brings it forward; the first time, opens it on screen. False when the
// window could not be put on screen. [main]
bool tablewindow_show(vn_object *window);
// Frees the window; on its way out it tells the box (table_editorgone), handing back its
// rectangle on screen. [main]
void tablewindow_close(vn_object *window);
// After the box was rebound: the title shows the name, the view shows the store. [main]
void tablewindow_follow(vn_object *window, vn_symbol *name, tabledata *store);
// The window's rectangle on screen (left, top, width, height); false when it was never opened.
bool tablewindow_getrect(vn_object *window, double rect[4]);

// [SECTION] what the window asks of its box (table.cpp)

// The table the box is bound to now, which is not always the one the window was opened on.
tabledata *table_store(table *box);
// Where the box's editor opens: left, top, width, height.
void table_editorrect(table *box, double rect[4]);
// The window shows its view: the box's deferred redraw redraws that view from now on.
void table_editorshows(table *box, vn_object *view);
// The window moved or changed its size on screen: the box saves that rectangle, so its
// patcher has a change to save.
void table_editormoved(table *box);
// The window is going: the box forgets it and the view, and keeps the rectangle it had on
// screen (left, top, width, height) for the next window, unless rect is null (it was never
// opened).
void table_editorgone(table *box, const double *rect);
