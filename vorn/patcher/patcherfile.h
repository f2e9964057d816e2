// patcherfile.h: patcher files (.vpat, JSON): saving a patcher and opening one.
#pragma once

#include "vorn/patcher/patcher.h"

#include <string>

namespace vorn {

// Writes the patcher to `path` atomically (a temporary beside it, renamed over it); a failure
// names `path` and the reason on the console. `shown` is the name as the user gave it.
// False when nothing was written (the old file stays); after a whole write the patcher is
// unchanged and `path` is its file.
bool patcher_save(Patcher *p, const std::string &path, const std::string &shown);
// Opens a patcher file into a new patcher and answers it. Boxes and cords that cannot be
// made are reported on the console by file and box, and the rest still loads. A file that
// cannot be read, is not JSON or is not a patcher: a console error and null (nothing made).
// The patcher it answers is unchanged, and `path` is its file.
Patcher *patcher_open(const std::string &path, const std::string &shown);

}  // namespace vorn
