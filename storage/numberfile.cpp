// numberfile.cpp: plain-number files (see numberfile.h). The reader makes one pass over the
// text; a plain integer, the usual case, is read in the loop itself, and anything else (a
// decimal, an exponent, a quoted field, a word) by the slower general reader.
#include "storage/numberfile.h"

#include "storage/soundfile.h"
#include "support/guards.h"
#include "support/symbols.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>

namespace {

// [SECTION] Characters

enum : uint8_t {
    SEP = 1,    // separates numbers when no column is asked for
    DELIM = 2,  // separates the fields of a row: comma, semicolon, tab
    SPACE = 4,  // space-like inside a row: space, carriage return, vertical tab, form feed
};
struct char_table {
    uint8_t bits[256] = {};
    constexpr char_table() {
        for (unsigned char c : {' ', '\r', '\v', '\f'}) bits[c] = SEP | SPACE;
        for (unsigned char c : {',', ';', '\t'}) bits[c] = SEP | DELIM;
        bits[static_cast<unsigned char>('\n')] = SEP;
    }
};
constexpr char_table kChars;
inline uint8_t cls(const char *p) { return kChars.bits[static_cast<unsigned char>(*p)]; }
inline bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// [SECTION] Numbers

// A number's value, taken toward zero and kept within 32 bits.
struct number {
    int32_t value;
    bool saturated;
};

number clamp32(bool negative, uint64_t magnitude) {
    const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
    if (magnitude > limit) return {negative ? INT32_MIN : INT32_MAX, true};
    return {static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude)
                                          : static_cast<int64_t>(magnitude)),
            false};
}

// Eight digits at once: the first n bytes of x (n from 1 to 8, the first byte lowest) are
// digits; answers their value.
inline uint64_t eight_digits(uint64_t x, int n) {
    x -= 0x3030303030303030ull;
    x <<= 8 * (8 - n);  // the digits to the high end: zeros before them are leading zeros
    x = (x * 10 + (x >> 8)) & 0x00FF00FF00FF00FFull;
    x = (x * 100 + (x >> 16)) & 0x0000FFFF0000FFFFull;
    return (x * 10000 + (x >> 32)) & 0xFFFFFFFFull;
}

// The bytes of x that are no digit, as their high bits. Only the lowest one found is exact
// (a byte below '0' borrows from those after it), which is all that is asked of it.
inline uint64_t nondigits(uint64_t x) {
    return ((x + 0x4646464646464646ull) | (x - 0x3030303030303030ull)) & 0x8080808080808080ull;
}

constexpr uint64_t kPow10[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// A plain integer at p: a sign and 1 to 18 digits, read eight at a time while eight bytes
// remain before `end`. Answers the end of the digits with *out, or null when there are no
// digits or too many for this way (the general reader takes those).
inline const char *scan_integer(const char *p, const char *end, number *out) {
    const bool negative = *p == '-';
    p += negative || *p == '+';
    const char *digits = p;
    uint64_t v = 0;
    while (end - p >= 8) {
        uint64_t x;
        std::memcpy(&x, p, 8);
        const uint64_t stop = nondigits(x);
        const int n = stop ? __builtin_ctzll(stop) >> 3 : 8;
        if (n == 0) break;
        v = v * kPow10[n] + eight_digits(x, n);
        p += n;
        if (n < 8 || p - digits > 18) break;
    }
    while (p < end && is_digit(*p)) v = v * 10 + static_cast<uint64_t>(*p++ - '0');
    const long n = p - digits;
    if (n == 0 || n > 18) return nullptr;
    *out = clamp32(negative, v);
    return p;
}

// A decimal as read: 0.DIGITS times 10^whole, its significant digits `digits` of them from
// `first` up to `last` (a point among them skipped); no first digit for zero however written.
struct decimal {
    bool negative;
    const char *first, *last;
    long digits, whole;
};

// Reads [p, e) whole as a number: a sign, digits with at most one point among or around them
// (at least one digit), then perhaps an exponent.
bool read_decimal(const char *p, const char *e, decimal *out) {
    bool negative = false;
    if (p < e && (*p == '-' || *p == '+')) negative = *p++ == '-';
    // Significant digits: leading zeros dropped; `point` counts those before the point.
    const char *first = nullptr;
    long digits = 0, point = 0;
    bool seen_point = false, any = false;
    for (; p < e; ++p) {
        if (is_digit(*p)) {
            any = true;
            if (!first && *p == '0') {
                if (seen_point) --point;  // a zero after the point moves the point left
                continue;
            }
            if (!first) first = p;
            ++digits;
            if (!seen_point) ++point;
        } else if (*p == '.' && !seen_point) {
            seen_point = true;
        } else {
            break;
        }
    }
    if (!any) return false;
    const char *last = p;
    long exponent = 0;
    if (p < e && (*p == 'e' || *p == 'E')) {
        ++p;
        bool minus = false;
        if (p < e && (*p == '-' || *p == '+')) minus = *p++ == '-';
        if (p == e || !is_digit(*p)) return false;
        for (; p < e && is_digit(*p); ++p)
            exponent = std::min(exponent * 10 + (*p - '0'), 1000000000L);  // past any length
        if (minus) exponent = -exponent;
    }
    if (p != e) return false;
    *out = {negative, first, last, digits, point + exponent};
    return true;
}

// The decimal's integer part, worked out from the digits themselves, so that a decimal is
// taken toward zero exactly, however long it is.
number integer_part(const decimal &d) {
    // The integer part has `whole` digits.
    if (!d.first || d.whole <= 0) return {0, false};
    if (d.whole > 10) return clamp32(d.negative, UINT64_MAX);  // at least 10^10, beyond 32 bits
    uint64_t magnitude = 0;
    long taken = 0;
    for (const char *q = d.first; taken < d.whole; ++q) {
        if (q < d.last && *q == '.') continue;
        const bool digit = q < d.last && taken < d.digits;
        magnitude = magnitude * 10 + (digit ? static_cast<uint64_t>(*q - '0') : 0);
        ++taken;
    }
    return clamp32(d.negative, magnitude);
}

// Reads [p, e) whole as a number, taken toward zero.
bool read_number(const char *p, const char *e, number *out) {
    decimal d;
    if (!read_decimal(p, e, &d)) return false;
    *out = integer_part(d);
    return true;
}

// The integer part of the decimal times the scale, exactly: with the scale's exponent moved
// into the decimal's point, the product is I*m + F*m for the decimal's integer part I and
// fraction F, and F*m is summed digit by digit from the last, so that no digit is lost.
number scaled_part(const decimal &d, const numberfile_scale &s) {
    const bool negative = d.negative != s.negative;
    if (!d.first || s.significand == 0) return {0, false};
    const long whole = d.whole + s.exponent;
    if (whole > 10) return clamp32(negative, UINT64_MAX);  // I >= 10^10, m >= 1
    using u128 = unsigned __int128;
    const u128 m = s.significand;
    // I: the first `whole` digits (zeros past the last).
    u128 integer = 0;
    long taken = 0;
    const char *q = d.first;
    for (; taken < whole; ++q) {
        if (q < d.last && *q == '.') continue;
        const bool digit = q < d.last && taken < d.digits;
        integer = integer * 10 + (digit ? static_cast<unsigned>(*q - '0') : 0);
        ++taken;
    }
    // F: the digits after them, then as many zeros before them as the point stands left of the
    // first; the carry out of F*m, taken from the last digit, is its integer part (below m).
    u128 carry = 0;
    if (taken < d.digits) {
        long left = d.digits - std::max(whole, 0L);
        for (const char *r = d.last; left > 0;) {
            --r;
            if (*r == '.') continue;
            carry = (static_cast<unsigned>(*r - '0') * m + carry) / 10;
            --left;
        }
        for (long zeros = std::min(-std::min(whole, 0L), 20L); zeros > 0; --zeros) carry /= 10;
    }
    const u128 total = integer * m + carry;
    return clamp32(negative, total > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(total));
}

// [SECTION] Fields

// One word or field of the text: [begin, end) is what is read as a number (a quoted field's
// content, spaces around it dropped); `next` is where the text goes on after it.
struct field {
    const char *begin, *end, *next;
};

// Spaces around a field are not part of it; a tab is, being a delimiter.
const char *trim_front(const char *p, const char *e) {
    while (p < e && (cls(p) & SPACE)) ++p;
    return p;
}
const char *trim_back(const char *b, const char *e) {
    while (e > b && (cls(e - 1) & SPACE)) --e;
    return e;
}

// A field in double quotes at p: its content runs to the next quote that is not doubled (line
// ends included); an unclosed quote runs to the end of the text. Answers where it goes on.
const char *skip_quoted(const char *p, const char *end) {
    for (++p; p < end; ++p) {
        if (*p != '"') continue;
        if (p + 1 < end && p[1] == '"') {
            ++p;
            continue;
        }
        return p + 1;
    }
    return end;
}

// A word when no column is asked for: up to the next separator. A quoted word's content is
// read; text glued to its closing quote makes the whole a word of its own.
field word_at(const char *p, const char *end) {
    const char *q = p;
    if (*p == '"') {
        q = skip_quoted(p, end);
        const bool closed = q > p + 1 && q[-1] == '"' && q <= end;
        if (closed && (q == end || (cls(q) & SEP)))
            return {trim_front(p + 1, q - 1), trim_back(p + 1, q - 1), q};
    }
    while (q < end && !(cls(q) & SEP)) ++q;
    return {p, q, q};
}

// [SECTION] The reader

struct reader {
    const char *text, *end;
    const numberfile_scale *scale;  // null for none
    numberfile_parsed out{};
    long capacity = 0;

    bool push(number n) {
        if (out.count == capacity) {
            const long grown = std::max<long>(1024, capacity * 2);
            char *p = sysmem_resizeptr(out.values, grown * long{sizeof(int32_t)});
            if (!p) {
                out.err = VN_ERR_OUT_OF_MEM;
                return false;
            }
            out.values = reinterpret_cast<int32_t *>(p);
            capacity = grown;
        }
        out.values[out.count++] = n.value;
        out.saturated += n.saturated;
        return true;
    }

    // A word where a number belongs: where it is, in lines and characters from 1.
    void fail(const char *b, const char *e) {
        out.err = VN_ERR_FORMAT;
        out.word = b;
        out.wordlength = e - b;
        const char *line = text;
        out.line = 1;
        for (const char *q = text; q < b; ++q)
            if (*q == '\n') {
                ++out.line;
                line = q + 1;
            }
        out.column = 1;
        for (const char *q = line; q < b; ++q)
            out.column += (static_cast<unsigned char>(*q) & 0xC0) != 0x80;
    }

    bool read_field(const field &f) {
        if (scale) {
            decimal d;
            if (!read_decimal(f.begin, f.end, &d)) {
                fail(f.begin, f.end);
                return false;
            }
            return push(scaled_part(d, *scale));
        }
        number n{};
        const char *q = f.begin < f.end ? scan_integer(f.begin, f.end, &n) : nullptr;
        if (q != f.end && !read_number(f.begin, f.end, &n)) {
            fail(f.begin, f.end);
            return false;
        }
        return push(n);
    }

    // Every number of [p, end). The plain integer is read here; all else goes through word_at
    // and read_number.
    void every_number(const char *p) {
        for (;;) {
            while (cls(p) & SEP) ++p;  // the zero after the text stops it
            if (p >= end) return;
            number n;
            const char *q = scale ? nullptr : scan_integer(p, end, &n);
            if (q && ((cls(q) & SEP) || q == end)) {
                if (!push(n)) return;
                p = q;
                continue;
            }
            const field f = word_at(p, end);
            if (!read_field(f)) return;
            p = f.next;
        }
    }

    // Whether the row from p on has a comma, semicolon or tab outside quotes before its end.
    bool row_delimited(const char *p) const {
        for (; p < end && *p != '\n'; ++p) {
            if (*p == '"') p = skip_quoted(p, end) - 1;
            else if (cls(p) & DELIM) return true;
        }
        return false;
    }

    // The field starting at p (spaces before it skipped): in a delimited row up to the next
    // delimiter, else up to the next space; `next` is past the delimiter or at the row's end.
    field field_at(const char *p, int &delimited) const {
        p = trim_front(p, end);
        const char *q = p;
        if (q < end && *q == '"') q = skip_quoted(q, end);
        for (;;) {
            while (q < end && !(cls(q) & SEP)) {
                if (*q == '"') q = skip_quoted(q, end);
                else ++q;
            }
            const char *after = q;
            while (after < end && (cls(after) & SPACE)) ++after;
            if (after >= end || *after == '\n') return finish(p, q, after);
            if (cls(after) & DELIM) return finish(p, q, after + 1);
            // Spaces, then more text: a boundary unless the row is split at delimiters.
            if (delimited < 0) delimited = row_delimited(after);
            if (!delimited) return finish(p, q, after);
            q = after;
        }
    }
    static field finish(const char *b, const char *e, const char *next) {
        if (e - b >= 2 && *b == '"' && e[-1] == '"') return {trim_front(b + 1, e - 1), trim_back(b + 1, e - 1), next};
        return {b, e, next};
    }

    // Field `column` of each row from p on.
    void one_column(const char *p, long column) {
        while (p < end) {
            p = trim_front(p, end);
            if (p >= end) return;
            if (*p == '\n') {
                ++p;
                continue;
            }
            int delimited = -1;
            bool found = false;
            for (long k = 1;; ++k) {
                if (k == column && !scale) {
                    // The usual field: a plain integer, then the end of the field.
                    number n;
                    const char *b = trim_front(p, end);
                    const char *q = b < end ? scan_integer(b, end, &n) : nullptr;
                    const char *after = q;
                    while (q && after < end && (cls(after) & SPACE)) ++after;
                    if (q && (after == end || *after == '\n' || (cls(after) & DELIM))) {
                        if (!push(n)) return;
                        found = true;
                        p = after;
                        break;
                    }
                }
                const field f = field_at(p, delimited);
                p = f.next;
                if (k == column && f.begin < f.end) {
                    if (!read_field(f)) return;
                    found = true;
                }
                if (p >= end || *p == '\n' || k >= column) break;
            }
            out.shortrows += !found;
            // The rest of the row, quotes and all.
            while (p < end && *p != '\n') {
                if (*p == '"') p = skip_quoted(p, end);
                else ++p;
            }
            if (p < end) ++p;
        }
    }

    // A first line holding no number is a header: answers where the numbers start.
    const char *past_header(const char *p) const {
        while (p < end && (cls(p) & SEP)) {  // blank lines before it are nothing
            if (*p == '\n' || (cls(p) & SPACE)) ++p;
            else break;
        }
        const char *line = p;
        const char *stop = line;
        while (stop < end && *stop != '\n') ++stop;
        for (const char *q = line; q < stop;) {
            while (q < stop && (cls(q) & SEP)) ++q;
            if (q >= stop) break;
            const field f = word_at(q, stop);
            number n;
            if (read_number(f.begin, f.end, &n)) return line;
            q = f.next;
        }
        return stop < end ? stop + 1 : end;
    }
};

}  // namespace

numberfile_parsed numberfile_parse(const char *text, long length, long column,
                                   const numberfile_scale *scale) {
    // A byte-order mark before the text is no part of it (nor of the first line's columns).
    const bool mark = length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0;
    // A scale of 1 is no scale: the plain reader, as fast as ever.
    if (scale && scale->significand == 1 && scale->exponent == 0 && !scale->negative)
        scale = nullptr;
    reader r{mark ? text + 3 : text, text + length, scale};
    const char *p = r.past_header(r.text);
    if (column > 0) r.one_column(p, column);
    else r.every_number(p);
    if (r.out.err != VN_ERR_NONE) {
        sysmem_freeptr(r.out.values);
        r.out.values = nullptr;
        r.out.count = 0;
    }
    return r.out;
}

bool numberfile_scale_read(const char *text, numberfile_scale *out) {
    decimal d;
    if (!read_decimal(text, text + std::strlen(text), &d)) return false;
    *out = {d.negative, 0, 0};
    if (!d.first) return true;  // zero
    // The significant digits without the zeros that end them.
    long digits = d.digits;
    const char *last = d.last;
    for (long skip = 0; digits > 1;) {
        const char c = last[-1 - skip];
        if (c == '.') {
            ++skip;
            continue;
        }
        if (c != '0') break;
        last -= 1 + skip;
        skip = 0;
        --digits;
    }
    if (digits > 19) return false;
    uint64_t m = 0;
    long taken = 0;
    for (const char *q = d.first; taken < digits; ++q) {
        if (*q == '.') continue;
        m = m * 10 + static_cast<uint64_t>(*q - '0');
        ++taken;
    }
    *out = {d.negative, m, d.whole - digits};
    return true;
}

// [SECTION] import and export

namespace {

using chars_guard = host_guard<char *, sysmem_freeptr>;

// A word as the console shows it: its first 32 characters (then "..."), control characters as
// '?', so that a binary file read by mistake gives one readable line.
void show_word(char (&out)[160], const char *w, long n) {
    long i = 0, o = 0, chars = 0;
    for (; i < n && chars < 32; ++i) {
        const unsigned char c = static_cast<unsigned char>(w[i]);
        chars += (c & 0xC0) != 0x80;
        out[o++] = c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c);
    }
    while (i < n && (static_cast<unsigned char>(w[i]) & 0xC0) == 0x80) out[o++] = w[i++];
    if (i < n) {
        std::memcpy(out + o, "...", 3);
        o += 3;
    }
    out[o] = '\0';
}

const char *plural(long n) { return n == 1 ? "" : "s"; }

void report_neither(vn_object *errobj, const char *shown) {
    object_error(errobj, "%s: neither a sound file (WAV, AIFF, FLAC, Ogg, ...) nor plain numbers",
                 shown);
}

// Whether the text holds a control byte that no text file of numbers has (white space aside):
// a file of another kind altogether.
bool binary(const char *text, long length) {
    for (long i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && !(kChars.bits[c] & SEP)) || c == 0x7f) return true;
    }
    return false;
}

// The export's producer: the values formatted a piece at a time into a buffer of its own.
struct export_job {
    const int32_t *values;
    int32_t size;
    bool csv;
};

int produce_export(void *ctx, vn_file_put put, void *putctx) {
    const export_job &job = *static_cast<const export_job *>(ctx);
    char buf[65536];
    char *p = buf;
    constexpr long kLine = 24;  // the longest line: "2147483647,-2147483648\n"
    if (job.csv) {
        std::memcpy(p, "index,value\n", 12);
        p += 12;
    }
    for (int32_t i = 0; i < job.size; ++i) {
        if (buf + sizeof buf - p < kLine) {
            if (int err = put(putctx, buf, p - buf)) return err;
            p = buf;
        }
        if (job.csv) {
            p = std::to_chars(p, buf + sizeof buf, i).ptr;
            *p++ = ',';
        }
        p = std::to_chars(p, buf + sizeof buf, job.values[i]).ptr;
        *p++ = '\n';
    }
    return p > buf ? put(putctx, buf, p - buf) : 0;
}

}  // namespace

vn_err tabledata_import(tabledata *x, vn_symbol *name, long column, vn_object *errobj,
                        const numberfile_scale *scale) {
    vn_common_symbols *cs = module_symbols();
    if (!name) name = cs->s_nothing;
    const bool dialog = name == cs->s_nothing;
    if (!tabledata_filename_fits(name->s_name, errobj)) return VN_ERR_BAD_ARG;
    char buf[VN_MAX_PATH_CHARS];
    std::memcpy(buf, name->s_name, std::strlen(name->s_name) + 1);
    vn_pathid path = 0;
    vn_fourcc type = 0;
    vn_err err = dialog ? open_dialog(buf, &path, &type, nullptr, 0)
                        : locatefile_extended(buf, &path, &type, nullptr, 0);
    if (err != VN_ERR_NONE) {
        if (!dialog) object_error(errobj, "%s: file not found", name->s_name);
        return err;
    }
    const char *shown = dialog ? buf : name->s_name;

    numberfile_parsed got{};
    bool sound = false, neither = false;
    {
        chars_guard text;  // gone before the table grows
        long length = 0;
        err = sysfile_readbytes(buf, path, text.out(), &length);
        if (err != VN_ERR_NONE) {
            object_error(errobj, err == VN_ERR_OUT_OF_MEM ? "%s: out of memory reading file"
                                                          : "%s: error reading file",
                         shown);
            return err == VN_ERR_OUT_OF_MEM ? err : VN_ERR_IO;
        }
        sound = soundfile_recognised(text.get(), length);
        if (sound && scale) {
            object_error(errobj, "%s: a sound file takes a channel, not a scale (import FILE "
                                 "[CHANNEL])", shown);
            return VN_ERR_BAD_ARG;
        }
        if (sound) {
            got = soundfile_decode(text.get(), length, column, shown, errobj);
            if (got.err != VN_ERR_NONE) return got.err;
        } else {
            got = numberfile_parse(text.get(), length, column, scale);
        }
        if (got.err == VN_ERR_FORMAT) {
            char word[160];
            show_word(word, got.word, got.wordlength);
            object_error(errobj, "%s:%ld:%ld: \"%s\" is not a number", shown, got.line,
                         got.column, word);
            if (binary(text.get(), length)) report_neither(errobj, shown);
            return got.err;
        }
        neither = !sound && got.count == 0 && binary(text.get(), length);
    }
    ptr_guard values(got.values);
    if (got.err == VN_ERR_OUT_OF_MEM) {
        object_error(errobj, "%s: out of memory reading file", shown);
        return got.err;
    }
    if (got.count == 0) {
        if (column > 0 && got.shortrows > 0)
            object_error(errobj, "%s: no row has a value in column %ld", shown, column);
        else
            object_error(errobj, "%s: no numbers in the file", shown);
        if (neither) report_neither(errobj, shown);
        return VN_ERR_FORMAT;
    }
    if (got.count > INT32_MAX) {
        object_error(errobj, "%s: too many values for a table", shown);
        return VN_ERR_BAD_ARG;
    }
    err = tabledata_resize(x, std::max<long>(got.count, 2));
    if (err != VN_ERR_NONE) {
        object_error(errobj, err == VN_ERR_OUT_OF_MEM ? "%s: out of memory reading file"
                                                       : "%s: too many values for a table",
                     shown);
        return err;
    }
    std::memcpy(x->values, got.values, static_cast<size_t>(got.count) * sizeof(int32_t));
    tabledata_touch(x);
    if (got.shortrows > 0)
        object_warn(errobj, "%s: %ld row%s without column %ld skipped", shown, got.shortrows,
                    plural(got.shortrows), column);
    if (got.saturated > 0 && sound)
        object_warn(errobj, "%s: %ld sample%s beyond full scale (-1.0 to 1.0) kept at the nearer end",
                    shown, got.saturated, plural(got.saturated));
    else if (got.saturated > 0)
        object_warn(errobj, "%s: %ld value%s beyond 32 bits kept at the nearer end (-2147483648 or 2147483647)",
                    shown, got.saturated, plural(got.saturated));
    return VN_ERR_NONE;
}

vn_err tabledata_export(tabledata *x, const char *filename, vn_pathid path, bool csv,
                        vn_object *errobj) {
    if (!tabledata_filename_fits(filename, errobj)) return VN_ERR_BAD_ARG;
    if (x->size <= 0 || !x->values) return VN_ERR_NONE;
    // A sound file's name asks for sound, at the export's usual rate and bits.
    if (!csv && soundfile_format_for(filename))
        return tabledata_exportsound(x, filename, path, kSoundDefaultRate, kSoundDefaultBits, errobj);
    export_job job{x->values, x->size, csv};
    // The host reports a failed write, and leaves an old file whole.
    return sysfile_writeatomic(filename, path, produce_export, &job);
}

bool textfile_startswith(const char *name, vn_pathid path, const char *word) {
    chars_guard text;
    long length = 0;
    if (sysfile_readbytes(name, path, text.out(), &length) != VN_ERR_NONE) return false;
    const char *p = text.get(), *end = p + length;
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
    const size_t n = std::strlen(word);
    if (static_cast<size_t>(end - p) < n || std::memcmp(p, word, n) != 0) return false;
    p += n;
    return p == end || *p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == ';';
}
