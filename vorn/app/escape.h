// escape.h: the C escapes of the script language, for text that holds line feeds and other
// control bytes (the clipboard command shows and takes text this way).
#pragma once

#include <string>

namespace vorn {

// The text as a C string literal body: \n, \t, \r, \\, \" and \ooo for other control bytes.
std::string c_escape(const std::string &text);
// The reverse of c_escape; false (and *error) for a malformed escape.
bool c_unescape(const std::string &text, std::string &out, std::string *error);

}  // namespace vorn
