// views.h: patcher views (the windows on patchers), windows made by modules, UI boxes as the
// host keeps them, menu commands, keys and the pointer. The host calls of host/vn_box.h and
// host/vn_window.h stand on these; the script commands and the drawing use them directly.
#pragma once

#include "vorn/patcher/patcher.h"

#include <string>
#include <vector>

namespace vorn {

// A patcher view: a host object of class "patcherview" (the window on a patcher).
struct View {
    vn_object *obj = nullptr;  // the "patcherview" host object
    Patcher *patcher = nullptr;
    long visible = 1;
    vn_object *commandtarget = nullptr;  // the window's command owner
    std::vector<std::pair<vn_symbol *, long>> states;  // command states as last asked
    std::string savename;    // the file of the last save through the window; empty for none
    vn_pathid savepath = 0;
};

// [SECTION] Views
// The patcher's first view; null when it has none (a patcher made by code before it opened).
vn_object *patcher_firstview(Patcher *p);
View *view_of_object(vn_object *view);  // null for other objects
Patcher *patcher_of_view(vn_object *view);
bool view_visible(vn_object *view);
std::string view_title(vn_object *view);  // the patcher's title
// Makes the patcher's one view when it has none; false when memory runs out.
bool patcher_open_view(Patcher *p);
// The rectangle with its size inside the patcher's "window constrain" bounds.
vn_rect patcher_constrained(const Patcher *p, vn_rect r);
// Sets the view's rectangle as its user would, within the patcher's constraint; the view's
// clients get "attr_modified" for its rectangle attribute.
void view_set_rect(vn_object *view, vn_rect r);

// [SECTION] Windows made by modules
// The window (patcher made by code) that the box of that script name made, newest first;
// null when it has none.
Patcher *window_find(const std::string &maker);

// [SECTION] UI boxes
// The box of a UI object (set up by jbox_new); null for other objects.
Box *ui_box(vn_object *x);
bool box_is_ui(const Box *b);
long box_flags(const Box *b);  // jbox_new's flag word; 0 for text boxes
// The box's rectangle in the view: the patching_rect unless set apart for that view.
vn_rect box_rect_for_view(const Box *b, vn_object *view);
// Sets the patching_rect as its user would: a size change of a ready UI box is offered to its
// "oksize" first.
void box_set_rect(Box *b, vn_rect r);
// Removes what views and patchers keep of a box that is going (rectangles, focus).
void box_forget(Box *b);
// Appends to `out`, for each attribute of the class that `named` (null for none) lacks, its
// "default" property (never for an attribute with a getter of the class's own), and with
// `style` the host's style colour of each style attribute. VN_ERR_OUT_OF_MEM when an entry
// could not be added.
vn_err box_new_defaults(vn_class *c, vn_dictionary *out, vn_dictionary *named, bool style = true);
// Sets up the host classes of patcher views and the clipboard (patcher_setup calls it).
void views_setup();

// [SECTION] Events
// Pointer events: "down", "drag", "up", "move", "enter", "leave"; pt in the box's pixels.
// False when the event name is unknown. A down on a box that takes the focus gives it the focus.
bool box_mouse(Box *b, const std::string &event, vn_point pt, long modifiers);
// A double-click on the box (its "dblclick" method, acting for the box so that a window it
// opens is its own); false when the box does not answer double-clicks.
bool box_dblclick(Box *b);
// A key as the window gives it: to the box, "keyfilter" first and "key" only when it answers 0.
void box_key(Box *b, long keycode, long modifiers, long textcharacter);
// A file dropped on the box (its full name): its "acceptsdrag" method, acting for the box;
// false when the box has none or does not take the file.
bool box_drop(Box *b, const std::string &file);

// [SECTION] Commands
// The view's command owner; null when it has none, or once that object was freed (a window may
// outlive the object that owned it).
vn_object *view_command_owner(vn_object *view);
// The state of a command of the view's command owner, as its menu shows it: -1 when the owner
// has no such command (windsave and windsaveas are always there).
long view_command_state(vn_object *view, vn_symbol *cmd);
// True when the view's owner has the command: its class registers it, or it is windsave or
// windsaveas. False without an owner.
bool view_command_known(vn_object *view, vn_symbol *cmd);
// Runs the command when its state is 1 (then the host's part of windsave and windsaveas);
// false when it did not run.
bool view_command_run(vn_object *view, vn_symbol *cmd);
// The check mark the owner set for the command; 0 when never set.
long view_command_checked(vn_object *view, vn_symbol *cmd);

}  // namespace vorn
