// patcher.h: patchers and their boxes, as the vorn program holds them. A patcher is a host
// object (the "#P" of its boxes); each box is a host object of class "patcherbox" (the "#B"
// of the object its creator made) that keeps the typed text, the class, the script name and
// the rectangle. Everything here runs on the main thread.
#pragma once

#include "vorn/runtime/runtime.h"

#include <memory>
#include <string>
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
    std::vector<vn_object *> printers;  // made by watch, freed with the box
    Patcher *patcher = nullptr;
};

struct Patcher {
    vn_object *obj = nullptr;                // the "patcher" host object
    std::vector<std::unique_ptr<Box>> boxes; // in creation order
    vn_rect rect{100, 100, 640, 480};
    long stacked = 0;                        // boxes placed so far, for default rectangles
};

// [SECTION] Patchers
// Registers the host classes of patchers and boxes; once, before anything else here.
void patcher_setup();
// A new empty patcher, kept in the list of open patchers (null when memory runs out).
Patcher *patcher_new();
// Frees the patcher's boxes in reverse creation order, then the patcher.
void patcher_free(Patcher *p);
// Frees every open patcher, newest first.
void patcher_free_all();
Patcher *patcher_current();
void patcher_set_current(Patcher *p);
// The box of that script name: in the current patcher first, then in the others, newest first.
Box *box_find(const std::string &name);
Box *patcher_find(Patcher *p, const std::string &name);
// The box whose inner object is x, in any open patcher; null when x is not a live box.
Box *box_of_object(vn_object *x);
// The "patcherbox" host object's state; null for other objects.
Box *box_of_wrapper(vn_object *wrapper);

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
// Connects a printer to each outlet of the box: outlet K prints "NAME.K: ATOMS".
// False when the box is watched already.
bool box_watch(Box *b);
// The default rectangle of the next box placed in the patcher.
vn_rect patcher_next_rect(Patcher *p);

// The box text in message-file form (escaped symbols), as saved and parsed back.
std::string atoms_to_boxtext(const std::vector<vn_atom> &atoms);

}  // namespace vorn
