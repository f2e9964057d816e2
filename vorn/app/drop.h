// drop.h: a file dropped on a window. A patcher file (.vpat) opens, whatever it was dropped
// on; any other file goes to the box under the pointer through its "acceptsdrag" method (a
// view imports it into its table); when no box takes it, the console says so.
#pragma once

#include "vorn/patcher/patcher.h"

#include <string>

namespace vorn {

// The drop itself: `on` is the box under the pointer, or null for none.
void drop_file(Box *on, const std::string &file);

// Windowed runs hand `drop` commands to the window loop, which takes them as it takes a drop
// from the desktop (the pointer put over the box, the drop event queued); null: at once.
using DropSender = void (*)(Box *on, const std::string &file);
void drop_set_sender(DropSender send);
void drop_send(Box *on, const std::string &file);

}  // namespace vorn
