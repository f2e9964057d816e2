// text.cpp: the text form of message files: reading with from_chars, writing with to_chars.
#include "../runtime/internal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace vorn {
namespace {

bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
// ';' and ',' end a token even without a space: "a,b;" holds the atoms a, "," and b.
bool is_break(unsigned char c) { return is_space(c) || c == ';' || c == ','; }
bool is_control(unsigned char c) { return (c < 0x20 && !is_space(c)) || c == 0x7f; }

// Reads a token without escapes as a number when it is one: an integer (sign and digits,
// fitting 64 bits, else a float), or a float with '.' or an exponent.
bool read_number(const char *b, const char *e, vn_atom &out) {
    const char *p = b;
    // The sign is skipped by hand because from_chars does not accept '+'. It is applied at the
    // end, from *b.
    if (p < e && (*p == '+' || *p == '-')) ++p;
    if (p == e || !((*p >= '0' && *p <= '9') || *p == '.')) return false;
    bool digits_only = true, has_digit = false;
    for (const char *q = p; q < e; ++q) {
        char c = *q;
        if (c >= '0' && c <= '9') has_digit = true;
        else if (c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') digits_only = false;
        else return false;
    }
    // Refuses a lone "." or "-.", which then become symbols.
    if (!has_digit) return false;
    if (digits_only) {
        uint64_t u = 0;
        auto r = std::from_chars(p, e, u);
        if (r.ec == std::errc() && r.ptr == e) {
            bool neg = *b == '-';
            if (!neg && u <= (uint64_t)INT64_MAX) return atom_setlong(&out, (vn_int)u), true;
            // The negative range reaches one further: for "-9223372036854775808" u is 2^63, and 0
            // - u wraps to the bit pattern of the smallest integer.
            if (neg && u <= (uint64_t)INT64_MAX + 1) return atom_setlong(&out, (vn_int)(0 - u)), true;
        }
    }
    // Integers too large for 64 bits also arrive here: "99999999999999999999" becomes the float
    // 1e20.
    double d = 0;
    auto r = std::from_chars(p, e, d);
    // The whole token must be used: "1-2" passes the character test above, but reading stops at
    // the '-', so it is a symbol.
    if (r.ptr != e) return false;
    if (r.ec == std::errc::result_out_of_range) {
        std::string t(p, e);  // overflow to infinity, underflow to zero, as strtod gives them
        d = std::strtod(t.c_str(), nullptr);
    } else if (r.ec != std::errc()) {
        return false;
    }
    // Negating the finished value keeps the sign of "-0.0".
    atom_setfloat(&out, *b == '-' ? -d : d);
    return true;
}

// Walks the text: tok(begin, end, escaped) for each atom, end_msg() after each ';'.
template <class Tok, class End>
bool scan(const char *p, size_t n, bool terminated, Tok tok, End end_msg, std::string *error) {
    const char *e = p + n;
    // Tells an unfinished message from trailing space; an empty message, as in ";;", still calls
    // end_msg.
    bool open = false;  // atoms since the last ';'
    while (p < e) {
        unsigned char c = (unsigned char)*p;
        if (is_space(c)) {
            ++p;
            continue;
        }
        if (c == ';') {
            end_msg();
            open = false;
            ++p;
            continue;
        }
        if (c == ',') {
            // A comma is an atom by itself, with or without space around it.
            if (!tok(p, p + 1, false)) return false;
            open = true;
            ++p;
            continue;
        }
        const char *b = p;
        bool escaped = false;
        while (p < e && !is_break((unsigned char)*p)) {
            unsigned char k = (unsigned char)*p;
            if (k == '\\') {
                if (p + 1 >= e) {
                    if (error) *error = "backslash at the end of the text";
                    return false;
                }
                // Symbol names end at a zero byte, so an escaped one would cut the name short.
                if (p[1] == 0) {
                    if (error) *error = "escaped zero byte";
                    return false;
                }
                escaped = true;
                // Steps over the escaped byte unseen, so that an escaped space, ';' or control
                // byte stays within the token.
                p += 2;
                continue;
            }
            if (is_control(k)) {
                if (error) *error = "control byte in the text";
                return false;
            }
            ++p;
        }
        if (!tok(b, p, escaped)) return false;
        open = true;
    }
    if (open) {
        if (terminated) {
            if (error) *error = "last message has no ';' (cut off?)";
            return false;
        }
        end_msg();
    }
    return true;
}

// Relies on scan having made sure that a byte follows each backslash. buf is passed in so that its
// memory is reused from symbol to symbol.
vn_symbol *unescape(const char *b, const char *e, std::string &buf) {
    buf.clear();
    for (const char *p = b; p < e; ++p) {
        if (*p == '\\') ++p;
        buf += *p;
    }
    return gensym(buf.c_str());
}

}  // namespace

// out is replaced only on success. With terminated set, text after the last ';' is an error, as in
// a file cut short; otherwise it forms a last message.
bool parse_text(const char *p, size_t n, bool terminated, Messages &out, std::string *error) {
    // First pass counts, so that the atoms are reserved exactly (a table file is one message
    // of many numbers; doubling capacity past the count would cost memory).
    size_t count = 0, msgs = 0;
    bool ok = scan(p, n, terminated, [&](const char *, const char *, bool) { return ++count <= kMaxAtoms; },
                   [&] { ++msgs; }, error);
    if (!ok) {
        // A false from the counting callback leaves no message of its own, so an empty error means
        // the limit was hit. This needs *error to be empty on entry.
        if (error && error->empty()) *error = "too many atoms";
        return false;
    }
    Messages m;
    m.atoms.reserve(count);
    m.ends.reserve(msgs);
    std::string buf;
    // The same text passed the first scan and the callback returns true, so the result needs no
    // check.
    scan(p, n, terminated,
         [&](const char *b, const char *e, bool escaped) {
             vn_atom a;
             // An escaped token is a symbol even when it looks like a number, which is how
             // atom_text preserves a symbol named "12".
             if (escaped) atom_setsym(&a, unescape(b, e, buf));
             else if (e - b == 2 && b[0] == '"' && b[1] == '"') atom_setsym(&a, syms().s_nothing);
             else if (!read_number(b, e, a)) atom_setsym(&a, gensym(std::string(b, e).c_str()));
             m.atoms.push_back(a);
             return true;
         },
         [&] { m.ends.push_back(m.atoms.size()); }, nullptr);
    out = std::move(m);
    return true;
}

bool parse_atoms(const char *p, size_t n, std::vector<std::vector<vn_atom>> &out, std::string *error) {
    Messages m;
    if (!parse_text(p, n, false, m, error)) return false;
    out.clear();
    size_t start = 0;
    // ends holds running totals: "1 2; 3;" gives {2, 3}, so the messages are atoms 0 to 1 and atom
    // 2.
    for (size_t end : m.ends) {
        out.emplace_back(m.atoms.begin() + (long)start, m.atoms.begin() + (long)end);
        start = end;
    }
    return true;
}

bool text_to_messages(const std::string &text, std::vector<std::vector<vn_atom>> &out, std::string *error) {
    return parse_atoms(text.data(), text.size(), out, error);
}

namespace {

// Writes one atom's text into tmp; false for an atom that has no text form.
bool atom_text(const vn_atom &a, std::string &tmp) {
    tmp.clear();
    char buf[64];
    switch (a.a_type) {
        case VN_ATOM_INT: {
            auto r = std::to_chars(buf, buf + sizeof buf, a.a_w.w_long);
            tmp.assign(buf, r.ptr);
            return true;
        }
        case VN_ATOM_FLOAT: {
            double d = a.a_w.w_float;
            if (std::isnan(d)) return false;
            if (std::isinf(d)) {
                tmp = d > 0 ? "1e999" : "-1e999";  // reads back as infinity
                return true;
            }
            // Without a precision, to_chars writes the shortest digits that read back as the same
            // double.
            auto r = std::to_chars(buf, buf + sizeof buf, d);
            tmp.assign(buf, r.ptr);
            // A whole float such as 5 would print as "5" and read back as an integer; "5." stays a
            // float.
            if (tmp.find_first_of(".e") == std::string::npos) tmp += '.';
            return true;
        }
        case VN_ATOM_SYM: {
            const char *s = a.a_w.w_sym ? a.a_w.w_sym->s_name : "";
            size_t n = std::strlen(s);
            if (n == 0) {
                tmp = "\"\"";
                return true;
            }
            vn_atom probe;
            // Asks the reader itself whether the bare name would be taken for a number or for the
            // empty symbol.
            bool numeric = read_number(s, s + n, probe) || (n == 2 && s[0] == '"' && s[1] == '"');
            for (size_t i = 0; i < n; ++i) {
                unsigned char c = (unsigned char)s[i];
                // One backslash in front is enough for a name like "12", written "\12". Breaks,
                // backslashes and control bytes are escaped wherever they stand.
                if ((i == 0 && numeric) || is_break(c) || c == '\\' || is_control(c)) tmp += '\\';
                tmp += (char)c;
            }
            return true;
        }
        default: return false;
    }
}

}  // namespace

// Appends to out, which is not cleared, and on failure leaves there what was written so far. Line
// breaks between atoms read back as plain space.
bool format_text(const Messages &m, std::string &out, std::string *error) {
    std::string tok;
    size_t start = 0, line = 0;
    for (size_t end : m.ends) {
        for (size_t i = start; i < end; ++i) {
            if (!atom_text(m.atoms[i], tok)) {
                if (error) *error = m.atoms[i].a_type == VN_ATOM_FLOAT ? "a float is not a number" : "an atom has no text form";
                return false;
            }
            if (i > start) {
                // Wraps at 80 bytes, counting the space but not the closing ';'. At 75 an atom of
                // 4 still fits, one of 5 goes to the next line. A longer atom is not split.
                if (line + 1 + tok.size() > 80) {
                    out += '\n';
                    line = 0;
                } else {
                    out += ' ';
                    ++line;
                }
            }
            out += tok;
            line += tok.size();
        }
        out += ";\n";
        line = 0;
        start = end;
    }
    return true;
}

std::string messages_to_text(const std::vector<std::vector<vn_atom>> &messages) {
    Messages m;
    for (auto &msg : messages) {
        m.atoms.insert(m.atoms.end(), msg.begin(), msg.end());
        m.ends.push_back(m.atoms.size());
    }
    std::string out;
    if (!format_text(m, out, nullptr)) {
        // Atoms without a text form are left out rather than written half.
        Messages keep;
        std::string tmp;
        size_t start = 0;
        for (size_t end : m.ends) {
            for (size_t i = start; i < end; ++i)
                if (atom_text(m.atoms[i], tmp)) keep.atoms.push_back(m.atoms[i]);
            // Pushed even when every atom of the message was dropped, so the number of messages
            // stays the same.
            keep.ends.push_back(keep.atoms.size());
            start = end;
        }
        // The failed attempt has left part of its text in out.
        out.clear();
        format_text(keep, out, nullptr);
    }
    return out;
}

}  // namespace vorn
