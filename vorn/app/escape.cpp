// escape.cpp: the C escapes of the script language.
#include "vorn/app/escape.h"

#include <cstdio>

namespace vorn {

// Turns text into a printable escaped form and back, one byte at a time. c_unescape reads what
// c_escape writes, so an escape added to one must be added to the other. Bytes are taken as
// unsigned here, so those from 0x80 up are not seen as control bytes and go out unchanged.
std::string c_escape(const std::string &text) {
    std::string out;
    for (unsigned char c : text) {
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                // Three digits at all times, so a digit that follows in the text is not read into
                // the escape: byte 1 and then '7' gives \0017.
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\%03o", c);
                out += buf;
            } else {
                out += (char)c;
            }
        }
    }
    return out;
}

bool c_unescape(const std::string &text, std::string &out, std::string *error) {
    out.clear();
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i == text.size()) {
            *error = "a '\\' ends the text";
            return false;
        }
        switch (char e = text[i]) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        default:
            if (e >= '0' && e <= '7') {
                int v = 0, n = 0;
                while (n < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7') {
                    v = v * 8 + (text[i] - '0');
                    i++, n++;
                }
                // The digit loop ends one past the last digit and the for loop steps again.
                i--;
                // Three digits reach \777; \400 is already 256, too large for a byte.
                if (v > 255) {
                    *error = "an octal escape above \\377";
                    return false;
                }
                out += (char)v;
            } else {
                *error = std::string("unknown escape \\") + e;
                return false;
            }
        }
    }
    return true;
}

}  // namespace vorn
