// patcherjson.h: what the patcher file's saving and opening share: atoms as JSON and back,
// and the streaming reader of the file's JSON. Internal to vorn/patcher.
#pragma once

#include "vorn/patcher/patcher.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace vorn {

using json = nlohmann::ordered_json;

// A class whose boxes are built from their dictionary (class flag 4).
bool is_flag4(vn_class *c);

// [SECTION] Atoms and JSON (patcherjson.cpp)
// An atom as a JSON value (an object atom as null: objects do not travel in files).
json atom_json(const vn_atom &a);
// A JSON scalar or flat array as atoms (null as none); false for anything else.
bool json_atoms(const json &j, std::vector<vn_atom> &out);
// Four numbers as a rectangle; false (r unchanged) for anything else.
bool json_rect(const json &j, vn_rect &r);
// Appends the rectangle to d under key, as four floats.
void dict_rect(vn_dictionary *d, vn_symbol *key, const vn_rect &r);

// [SECTION] The streaming reader (patcherjson.cpp)
// Reads the patcher file at `path` into `root`, without holding its text whole: a list of
// plain values longer than a few is read straight into atoms, kept in `lists`, and stands in
// the document as a binary value whose subtype is its index there. A file that cannot be read
// or is not JSON: a console error naming `shown`, and false.
bool patcher_json_read(const std::string &path, const std::string &shown, json &root,
                       std::vector<std::vector<vn_atom>> &lists);

}  // namespace vorn
