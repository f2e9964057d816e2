// presets.h: the host side of presets and of the stored-value system.
#pragma once

#include "vorn/patcher/patcher.h"

#include <optional>
#include <vector>

namespace vorn {

// Takes preset n of every box of the patcher whose class answers "preset", in creation
// order, replacing an older preset n.
void preset_store(Patcher *p, long n);
// Sends each recorded message back to its box (boxes freed since are skipped).
// False when there is no preset n.
bool preset_recall(long n);
void presets_free();

// The box's stored value through its "getvalueof"; nothing when the box has none, else the
// box's answer (0 with `out` filled).
std::optional<vn_err> storedvalue_get(Box *b, std::vector<vn_atom> &out);
// Writes the list through the box's "setvalueof"; nothing when it has none, else its answer.
std::optional<vn_err> storedvalue_set(Box *b, std::vector<vn_atom> &atoms);

}  // namespace vorn
