// patcher.h: patchers and their boxes, as the vorn program holds them. A patcher is a host
// object (the "#P" of its boxes); each box is a host object of class "patcherbox" (the "#B"
// of the object its creator made) that keeps the typed text, the class, the script name and
// the rectangle. Everything here runs on the main thread.
#pragma once

#include "vorn/patcher/namemap.h"

#include "vorn/runtime/runtime.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorn {

struct Patcher;

struct Box {
    vn_object *wrapper = nullptr;  // the "patcherbox" host object
    vn_object *inner = nullptr;    // what the class's creator made
    vn_symbol *cls = nullptr;      // the class name
    std::string text;              // typed text, in message-file form
    std::string varname;           // the script name; empty for none
    vn_rect rect{};                // patching_rect
    bool width_kept = false;       // a text box resized by its user: its width never grows to its text
    std::vector<vn_object *> printers;  // made by watch, freed with the box
    Patcher *patcher = nullptr;         // null for a UI box made outside any patcher

    // UI boxes (classes set up with jbox_initclass), from jbox_new to jbox_free
    bool ui = false;
    bool ready = false;      // jbox_ready: from now on size changes are offered to "oksize"
    long flags = 0;          // jbox_new's flag word (VN_BOX_*)
    long cursor = 0;         // the cursor code the box set last
    long hinttrack = 1;      // jbox_set_hinttrack
    vn_symbol *style = nullptr;  // the "style" attribute
    std::vector<std::pair<vn_object *, vn_rect>> viewrects;  // rectangles set apart per view
};

struct View;

struct Patcher {
    vn_object *obj = nullptr;                // the "patcher" host object
    std::vector<std::unique_ptr<Box>> boxes; // in creation order
    NameMap names;                           // the named boxes, by script name
    vn_rect rect{100, 100, 640, 480};        // that of its window
    std::vector<std::unique_ptr<View>> views;  // the windows on it; at most one

    // Patchers made by code (the patcher class in "nobox")
    bool by_code = false;
    std::string maker;         // the script name of the box that made it; empty for none
    vn_symbol *title = nullptr;  // null: "Untitled"
    vn_symbol *toolbarid = nullptr;
    long presentation = 0, createowner = 0, locked = 0;
    double minw = 0, minh = 0, maxw = 0, maxh = 0;  // the "window constrain" bounds; 0: none
    vn_object *focus = nullptr;  // the box object that has the key focus
    bool windowless = false;     // made by close: a window shows it once a box is put in it
    std::string file;            // the file it was opened from or last saved to; empty for none

    bool changed = false;  // changes not saved since it was made, opened or saved last
    bool going = false;    // being freed: its boxes go without counting as changes
};

// The host's common symbols, as the files of vorn/patcher read them.
inline vn_common_symbols *syms() { return common_symbols_gettable(); }

// [SECTION] Patchers
// Registers the host classes of patchers and boxes (the library does it when it loads; a
// second call changes nothing).
void patcher_setup();
// A new empty patcher with its one view, kept in the list of open patchers (null when memory
// runs out).
Patcher *patcher_new();
// Frees the patcher: the free notification to its clients first, then its boxes in reverse
// creation order, its views, and the patcher object.
void patcher_free(Patcher *p);
// The Patcher of a "patcher" host object; null for other objects.
Patcher *patcher_of_object(vn_object *obj);
// Frees every open patcher, newest first.
void patcher_free_all();
Patcher *patcher_current();
std::vector<Patcher *> patchers_open();  // in creation order
void patcher_set_current(Patcher *p);
// The box of that script name: in the current patcher first, then in the others, newest first.
Box *box_find(const std::string &name);
Box *patcher_find(Patcher *p, const std::string &name);
// The box whose inner object is x, in any open patcher; null when x is not a live box.
Box *box_of_object(vn_object *x);
// The "patcherbox" host object's state; null for other objects.
Box *box_of_wrapper(vn_object *wrapper);

// [SECTION] Changes
// A patcher is changed when a box is made, freed, moved or resized, a cord between two of its
// boxes made or cut, or a box says that data it saves changed (jpatcher_set_dirty); saving it
// and opening it leave it unchanged. A patcher made by code (a module's window) keeps none:
// what it shows is saved by its maker.
bool patcher_changed(const Patcher *p);
void patcher_set_changed(Patcher *p, bool changed);
// Grows each time any patcher turns changed or unchanged, so that a window frame checks one
// number before it retitles its windows.
uint64_t patcher_changed_serial();
// The class gives the attribute the "save" property: a patcher file keeps its value, so a
// change of it is a change of the patcher (patcherjson.cpp).
bool has_save(vn_class *c, vn_symbol *attr);

// [SECTION] Boxes
// Creates a box by typed text (class name then its arguments) in patcher p, named `name`
// (empty for none). On failure answers null with the reason in *error (in the user's terms).
Box *box_new_text(Patcher *p, const std::string &name, const std::vector<vn_atom> &atoms,
                  std::string *error);
// Creates a box of a class built from its dictionary (VN_CLASS_FLAG_NEWDICTIONARY), with the
// dictionary given (borrowed for the call) and the text kept for saving.
Box *box_new_dictionary(Patcher *p, const std::string &name, vn_symbol *cls,
                        const std::string &text, vn_dictionary *d, const vn_rect &rect,
                        std::string *error);
// Creates a box from text with `d` bound to the creation-dictionary symbol while the creator
// runs (the old binding comes back after).
Box *box_new_restored(Patcher *p, const std::string &name, const std::vector<vn_atom> &atoms,
                      vn_dictionary *d, const vn_rect &rect, std::string *error);
// Frees the box (its object, its printers, the wrapper) and removes it from its patcher.
void box_free(Box *b);
// A patch cord from outlet k of a to inlet n of b, made or cut as its user would: the patcher
// is changed when both boxes are in it. The codes of connect and disconnect.
vn_err box_connect(Box *a, long k, Box *b, long n);
vn_err box_disconnect(Box *a, long k, Box *b, long n);
// Connects a printer to each outlet of the box: outlet K prints "NAME.K: ATOMS".
// False when the box is watched already.
bool box_watch(Box *b);
// The rectangle of a box of class c made without one (by typing or from a file): the class's
// default size (a text box's when it has none), at the left margin below the lowest box of
// the patcher, or at the top margin in an empty one; so it covers none of them.
vn_rect patcher_place(Patcher *p, vn_class *c);

// Four finite numbers as a rectangle (x, y, width, height): what a patcher file can hold. A
// width or height below 0 is refused unless `any_size`: a window takes it and keeps its own
// least size instead.
bool atoms_to_rect(long argc, const vn_atom *argv, vn_rect &r, bool any_size = false);
void rect_to_atoms(const vn_rect &r, vn_atom out[4]);  // four floats
// An attribute getter's answer of a rectangle (the caller's list when it has room for four).
vn_err rect_get_atoms(const vn_rect &r, long *argc, vn_atom **argv);

// The box text in message-file form (escaped symbols), as saved and parsed back.
std::string atoms_to_boxtext(const std::vector<vn_atom> &atoms);

}  // namespace vorn
