// msgtext.cpp: the text form of message files: reading with from_chars, writing with to_chars.
//
// Index of this file:
// [SECTION] Bytes and numbers
// [SECTION] The scanner
// [SECTION] Reading text
// [SECTION] Writing text
#include "vorn/files/files.h"
#include "vorn/runtime/internal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace vorn {
namespace {

// [SECTION] Bytes and numbers

constexpr bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
constexpr bool is_break(unsigned char c) { return is_space(c) || c == ';' || c == ','; }
constexpr bool is_control(unsigned char c) { return (c < 0x20 && !is_space(c)) || c == 0x7f; }

// Reads a token without escapes as a number when it is one: an integer (sign and digits,
// fitting 64 bits, else a float), or a float with '.' or an exponent.
bool read_number(const char *b, const char *e, vn_atom &out) {
    const char *p = b;
    if (p < e && (*p == '+' || *p == '-')) ++p;
    if (p == e || !((*p >= '0' && *p <= '9') || *p == '.')) return false;
    bool digits_only = true, has_digit = false;
    for (const char *q = p; q < e; ++q) {
        char c = *q;
        if (c >= '0' && c <= '9') has_digit = true;
        else if (c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') digits_only = false;
        else return false;
    }
    if (!has_digit) return false;
    if (digits_only) {
        uint64_t u = 0;
        auto r = std::from_chars(p, e, u);
        if (r.ec == std::errc() && r.ptr == e) {
            bool neg = *b == '-';
            if (!neg && u <= (uint64_t)INT64_MAX) return atom_setlong(&out, (vn_int)u), true;
            if (neg && u <= (uint64_t)INT64_MAX + 1) return atom_setlong(&out, (vn_int)(0 - u)), true;
        }
    }
    double d = 0;
    auto r = std::from_chars(p, e, d);
    if (r.ptr != e) return false;
    if (r.ec == std::errc::result_out_of_range) {
        std::string t(p, e);  // overflow to infinity, underflow to zero, as strtod gives them
        d = std::strtod(t.c_str(), nullptr);
    } else if (r.ec != std::errc()) {
        return false;
    }
    atom_setfloat(&out, *b == '-' ? -d : d);
    return true;
}

// [SECTION] The scanner

// Byte classes for the scanner: one table look-up per byte instead of a chain of tests.
enum : unsigned char { kPlain = 0, kSpace, kSemi, kComma, kEscape, kControl };
struct ByteClasses {
    unsigned char c[256];
    constexpr ByteClasses() : c() {
        for (int i = 0; i < 256; ++i) {
            unsigned char k = (unsigned char)i;
            c[i] = is_space(k) ? kSpace : k == ';' ? kSemi : k == ',' ? kComma : k == '\\' ? kEscape
                 : is_control(k) ? kControl : kPlain;
        }
    }
};
constexpr ByteClasses kClasses;

// A plain integer token (optional '-', 1 to 18 digits, so it cannot overflow) as most
// numbers in files are, read as the scanner walks it: its end when a break or the end of
// the text follows, else null and the token goes the general way.
inline const char *read_small_int(const char *p, const char *e, const unsigned char *cls, int64_t &out) {
    bool neg = *p == '-';
    const char *q = p + (neg ? 1 : 0);
    const char *digits = q;
    uint64_t v = 0;  // unsigned: a longer run wraps harmlessly before it is refused below
    for (; q < e; ++q) {
        unsigned d = (unsigned)(unsigned char)*q - '0';
        if (d > 9) break;
        v = v * 10 + d;
    }
    size_t n = (size_t)(q - digits);
    if (n == 0 || n > 18) return nullptr;
    if (q < e) {
        unsigned char k = cls[(unsigned char)*q];
        if (k != kSpace && k != kSemi && k != kComma) return nullptr;
    }
    out = neg ? -(int64_t)v : (int64_t)v;
    return q;
}

// Walks the text: tok(begin, end, escaped) for each atom, num(value) instead for a plain
// integer, end_msg() after each ';'.
template <class Tok, class Num, class End>
bool scan(const char *p, size_t n, bool terminated, Tok tok, Num num, End end_msg, std::string *error) {
    const unsigned char *cls = kClasses.c;
    const char *e = p + n;
    bool open = false;  // atoms since the last ';'
    while (p < e) {
        unsigned char k = cls[(unsigned char)*p];
        if (k == kSpace) {
            ++p;
            continue;
        }
        if (k == kSemi) {
            end_msg();
            open = false;
            ++p;
            continue;
        }
        if (k == kComma) {
            if (!tok(p, p + 1, false)) return false;
            open = true;
            ++p;
            continue;
        }
        int64_t v;
        if (const char *q = read_small_int(p, e, cls, v)) {
            if (!num(v)) return false;
            open = true;
            p = q;
            continue;
        }
        const char *b = p;
        bool escaped = false;
        while (p < e) {
            k = cls[(unsigned char)*p];
            if (k == kPlain) {
                ++p;
                continue;
            }
            if (k == kEscape) {
                if (p + 1 >= e) {
                    if (error) *error = "backslash at the end of the text";
                    return false;
                }
                if (p[1] == 0) {
                    if (error) *error = "escaped zero byte";
                    return false;
                }
                escaped = true;
                p += 2;
                continue;
            }
            if (k == kControl) {
                if (error) *error = "control byte in the text";
                return false;
            }
            break;  // a space, ';' or ','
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

// How many atoms and messages a text can hold at most: an atom begins at the start of the
// text or after a break, or is a comma; a message ends at each ';' or at the end. Exact for
// text without escapes. Counted in blocks of fixed length with plain comparisons, which the
// compiler turns into vector code: a small part of the cost of reading the numbers.
struct Bounds {
    size_t atoms;
    size_t messages;
};

// 1 for a break, else 0. A sum of separate tests: written as one test of a set, the compiler
// makes it a bit test on a 64-bit word, which it cannot vectorise.
inline unsigned char breaks(unsigned char c) {
    unsigned char space = c == ' ', semi = c == ';', comma = c == ',';
    unsigned char white = (unsigned char)(c - 9) < 5;  // tab, line feed, vertical tab, form feed, return
    return (unsigned char)(space + semi + comma + white);
}

Bounds count_bounds(const char *text, size_t n) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    size_t starts = 0, commas = 0, semis = 0;
    if (n > 0) {
        starts += breaks(p[0]) ^ 1;
        commas += p[0] == ',';
        semis += p[0] == ';';
    }
    constexpr int kBlock = 64;
    size_t i = 1;
    for (; i < n && n - i >= kBlock; i += kBlock) {
        const unsigned char *q = p + i - 1;
        unsigned char s = 0, c = 0, m = 0;  // at most 64 each: no wrap
        for (int j = 0; j < kBlock; ++j) {
            const unsigned char a = q[j], b = q[j + 1];
            s += breaks(a) > breaks(b);
            c += b == ',';
            m += b == ';';
        }
        starts += s;
        commas += c;
        semis += m;
    }
    for (; i < n; ++i) {
        starts += breaks(p[i - 1]) > breaks(p[i]);
        commas += p[i] == ',';
        semis += p[i] == ';';
    }
    return {starts + commas, semis + 1};
}

vn_symbol *unescape(const char *b, const char *e, std::string &buf) {
    buf.clear();
    for (const char *p = b; p < e; ++p) {
        if (*p == '\\') ++p;
        buf += *p;
    }
    return gensym(buf.c_str());
}

}  // namespace

// [SECTION] Reading text

bool parse_text(const char *p, size_t n, bool terminated, Messages &out, std::string *error) {
    // The atoms are reserved once, for at most as many as the text can hold (exactly that
    // many in plain text: a table file is one message of many numbers, and doubling capacity
    // past the count would cost memory), then read in one pass that checks as it goes.
    Bounds bound = count_bounds(p, n);
    if (bound.atoms > kMaxAtoms) {
        // Text that may hold more atoms than are taken is counted exactly first, so that
        // none is reserved for what is refused.
        size_t count = 0;
        auto counted = [&] { return ++count <= kMaxAtoms; };
        bool ok = scan(p, n, terminated, [&](const char *, const char *, bool) { return counted(); },
                       [&](int64_t) { return counted(); }, [] {}, error);
        if (!ok) {
            if (error && error->empty()) *error = "too many atoms";
            return false;
        }
        bound.atoms = count;
    }
    Messages m;
    m.atoms.reserve(bound.atoms);
    m.ends.reserve(bound.messages);
    std::string buf;
    auto room = [&] {
        if (m.atoms.size() < kMaxAtoms) return true;
        if (error) *error = "too many atoms";
        return false;
    };
    bool ok = scan(p, n, terminated,
         [&](const char *b, const char *e, bool escaped) {
             if (!room()) return false;
             vn_atom a;
             if (escaped) atom_setsym(&a, unescape(b, e, buf));
             else if (e - b == 2 && b[0] == '"' && b[1] == '"') atom_setsym(&a, syms().s_nothing);
             else if (!read_number(b, e, a)) atom_setsym(&a, gensym(std::string(b, e).c_str()));
             m.atoms.push_back(a);
             return true;
         },
         [&](int64_t v) {
             if (!room()) return false;
             vn_atom a;
             a.a_type = VN_ATOM_INT;
             a.a_w.w_long = v;
             m.atoms.push_back(a);
             return true;
         },
         [&] { m.ends.push_back(m.atoms.size()); }, error);
    if (!ok) return false;
    out = std::move(m);
    return true;
}

bool parse_atoms(const char *p, size_t n, std::vector<std::vector<vn_atom>> &out, std::string *error) {
    Messages m;
    if (!parse_text(p, n, false, m, error)) return false;
    out.clear();
    size_t start = 0;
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

// [SECTION] Writing text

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
            auto r = std::to_chars(buf, buf + sizeof buf, d);
            tmp.assign(buf, r.ptr);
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
            bool numeric = read_number(s, s + n, probe) || (n == 2 && s[0] == '"' && s[1] == '"');
            for (size_t i = 0; i < n; ++i) {
                unsigned char c = (unsigned char)s[i];
                if ((i == 0 && numeric) || is_break(c) || c == '\\' || is_control(c)) tmp += '\\';
                tmp += (char)c;
            }
            return true;
        }
        default: return false;
    }
}

}  // namespace

bool format_text(const Messages &m, std::string &out, std::string *error) {
    // Written straight into out, grown ahead of need: integers (the bulk of table files) go
    // through to_chars with no string of their own.
    constexpr size_t kRoom = 32;  // an integer with its separator fits
    size_t len = out.size();
    auto room = [&](size_t need) {
        if (out.size() - len < need) out.resize(std::max(out.size() * 2, len + need + 4096));
    };
    room(m.atoms.size() * 12 + m.ends.size() * 2);  // a guess that fits ten-digit integers
    std::string tok;
    size_t start = 0, line = 0;
    for (size_t end : m.ends) {
        for (size_t i = start; i < end; ++i) {
            const vn_atom &a = m.atoms[i];
            if (a.a_type == VN_ATOM_INT) {
                // Digits into a small buffer first, as the separator depends on their count;
                // the fixed-size copy out of it compiles to a few moves.
                char num[kRoom];
                vn_int v = a.a_w.w_long;
                size_t n = (size_t)((v == (int32_t)v ? std::to_chars(num, num + sizeof num, (int32_t)v)
                                                     : std::to_chars(num, num + sizeof num, v)).ptr - num);
                room(kRoom + 1);
                char *p = out.data() + len;
                if (i > start) {
                    bool wrap = line + 1 + n > 80;
                    *p++ = wrap ? '\n' : ' ';
                    line = wrap ? 0 : line + 1;
                }
                std::memcpy(p, num, kRoom);
                line += n;
                len = (size_t)(p + n - out.data());
                continue;
            }
            if (!atom_text(a, tok)) {
                if (error) *error = a.a_type == VN_ATOM_FLOAT ? "a float is not a number" : "an atom has no text form";
                out.resize(len);
                return false;
            }
            size_t n = tok.size();
            room(n + 1);
            char *p = out.data() + len;
            if (i > start) {
                if (line + 1 + n > 80) {
                    *p++ = '\n';
                    line = 0;
                } else {
                    *p++ = ' ';
                    ++line;
                }
            }
            std::memcpy(p, tok.data(), n);
            line += n;
            len = (size_t)(p + n - out.data());
        }
        room(2);
        out[len++] = ';';
        out[len++] = '\n';
        line = 0;
        start = end;
    }
    out.resize(len);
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
            keep.ends.push_back(keep.atoms.size());
            start = end;
        }
        out.clear();
        format_text(keep, out, nullptr);
    }
    return out;
}

}  // namespace vorn
