// clipboard.h: the host's clipboard text. Headless runs keep it here; the clipboard class
// that editors make for each use reads and writes it through these calls.
#pragma once

#include <string>

namespace vorn {

const std::string &clipboard_text();
void clipboard_set_text(std::string text);
// Registers the clipboard class in "nobox" (views_setup calls it).
void clipboard_setup();

}  // namespace vorn
