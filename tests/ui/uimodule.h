// uimodule.h: a small module of the host's own tests (not shipped) that uses every box,
// window, menu, key and clipboard call as a module's view and editor do:
//   uibox    a UI box (class flag 4) in "box"; a double-click opens its window
//   uiowner  the window's owner in "nobox": a patcher made by code holding one uibox view,
//            with menu commands, save hooks and the clipboard
// Each event that reaches them is posted on the console, so scripts can show the order.
#pragma once

#include "host/vn.h"

struct uiowner;

struct uibox {
    vn_box b;
    long level;         // a plain attribute with a default and the paint property
    double bgcolor[4];  // style colour "bgcolor"
    double pointcolor[4];  // style colour "color"
    double linecolor[4];   // style colour "elementcolor"; legacy default 0.5 0.5 0.5 1
    long hidden;        // users cannot set it (VN_ATTR_SET_OPAQUE_USER)
    uiowner *owner;     // the open window; null when none
    double editorrect[4];  // where the window opens; its rectangle when it closed
};

struct uiowner {
    vn_object ob;
    uibox *box;              // the box that opened it; set by the box
    vn_object *patcher;      // null once the patcher announced its freeing
    vn_object *patcherview;  // null until opened
    uibox *view;             // the uibox inside the patcher
};

// The value of the "shared" attribute: it lives outside every box (as a shared table's size
// does), read and written through the class's own getter and setter. Its default is 7.
extern long g_uitest_shared;
// Calls of the "level" enablers since the last reset.
extern long g_uitest_enabler_calls;

// Registers uibox in "box" and uiowner in "nobox"; once.
void uitest_register();
// The window of the box: made when it has none, then opened (shown). Null when it could not
// be made.
uiowner *uibox_openwindow(uibox *x);
