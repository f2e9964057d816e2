// hostboxes.h: the box classes the host itself offers in "box": `print [LABEL]` and
// `receive NAME`.
#pragma once

#include "vorn/runtime/runtime.h"

namespace vorn {

// Registers print and receive in "box"; once, before modules load.
void hostboxes_setup();
// A printer labelled `label` (used by watch); the caller owns it and frees it with object_free.
vn_object *printer_new(const std::string &label);

}  // namespace vorn
