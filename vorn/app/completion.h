// completion.h: what Tab offers at the vorn> prompt, and the names the help of classes and
// windows lists: a box's messages and attributes, a window's commands.
#pragma once

#include "vorn/patcher/patcher.h"

#include <string>
#include <vector>

namespace vorn {

// The words that may stand where the last word of `before` (the line up to the cursor) is
// being typed, each starting with what is typed of it, in order and without repeats: command
// names for the first word; after it what that command takes there (box names, a box's
// message or attribute names, class names and a new box's @attributes, a window's commands,
// an event or key name).
std::vector<std::string> complete_words(const std::string &before);

// The messages a user can send the box's class (not those only the host calls), in the order
// of registration.
std::vector<vn_symbol *> class_messages(vn_class *c);
// The attributes `attr NAME ATTR` takes for the box: its patching_rect first when the host
// keeps it for the box, then its class's, in the order of registration.
std::vector<vn_symbol *> box_attr_names(Box *b);
// The commands of the window that the box of that script name opened, as `menu` takes them;
// empty when it opened none (or it has no command owner).
std::vector<vn_symbol *> window_commands(const std::string &maker);

}  // namespace vorn
