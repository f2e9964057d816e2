// clipboard.h: the host's clipboard text. Headless runs keep it here; the clipboard class
// that editors make for each use reads and writes it through these calls.
#pragma once

#include <string>

namespace vorn {

const std::string &clipboard_text();
void clipboard_set_text(std::string text);
// The text as a C string literal body: \n, \t, \r, \\, \" and \ooo for other control bytes.
std::string c_escape(const std::string &text);
// The reverse of c_escape; false (and *error) for a malformed escape.
bool c_unescape(const std::string &text, std::string &out, std::string *error);

}  // namespace vorn
