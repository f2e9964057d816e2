// numberfile.cpp: plain-number files (see numberfile.h). The reader makes one pass over the
// text; a plain integer, the usual case, is read in the loop itself, and anything else (a
// decimal, an exponent, a quoted field, a word) by the slower general reader.
//
// Index of this file:
// [SECTION] Characters: the classes of bytes, and where a comma is a decimal mark
// [SECTION] Fields: a word or field of the text, quoted or not
// [SECTION] The reader: comments, the header, every number or one column of each row
// [SECTION] import and export: the file, its errors and warnings, the export's producer
#include "storage/numberfile.h"

#include "storage/soundfile.h"
#include "support/guards.h"
#include "support/numbers.h"
#include "support/symbols.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// [SECTION] Characters

enum : uint8_t {
    SEP = 1,    // separates numbers when no column is asked for
    DELIM = 2,  // separates the fields of a row: comma, semicolon, tab
    SPACE = 4,  // space-like inside a row: space, carriage return, vertical tab, form feed
    LEAD = 8,   // may begin a comment line: '#', ';', or the spaces and tabs before them
};
struct char_table {
    uint8_t bits[256] = {};
    constexpr char_table() {
        for (unsigned char c : {' ', '\r', '\v', '\f'}) bits[c] = SEP | SPACE;
        for (unsigned char c : {',', ';', '\t'}) bits[c] = SEP | DELIM;
        bits[static_cast<unsigned char>('\n')] = SEP;
        for (unsigned char c : {'#', ';', ' ', '\t'}) bits[c] |= LEAD;
    }
};
constexpr char_table kChars;
inline uint8_t cls(const char *p) { return kChars.bits[static_cast<unsigned char>(*p)]; }

// What a text uses for its decimal point. Where semicolons separate the fields, as
// spreadsheets write CSV in locales that write 0,5 for a half, a comma between two digits is
// the point; every other comma still separates. A constant, so that the reader of other files
// pays nothing for it.
template <bool Comma>
struct decimal_mark {
    static constexpr bool comma = Comma;  // the text's fields are separated by semicolons
    const char *text;                     // where the text starts: nothing before it is a digit

    bool comma_at(const char *p) const {
        return comma && *p == ',' && p > text && is_digit(p[-1]) && is_digit(p[1]);
    }
    // Whether p separates numbers (when no column is asked for), or fields of a row.
    bool separates(const char *p) const { return (cls(p) & SEP) && !comma_at(p); }
    bool delimits(const char *p) const { return (cls(p) & DELIM) && !comma_at(p); }
};

// The integer part of the decimal times the scale, exactly: with the scale's exponent moved
// into the decimal's point, the product is I*m + F*m for the decimal's integer part I and
// fraction F, and F*m is summed digit by digit from the last, so that no digit is lost.
number32 scaled_part(const decimal_text &d, const numberfile_scale &s) {
    const bool negative = d.negative != s.negative;
    if (!d.first || s.significand == 0) return {0, false};
    const long whole = d.whole + s.exponent;
    if (whole > 10) return saturate_magnitude(negative, UINT64_MAX);  // I >= 10^10, m >= 1
    using u128 = unsigned __int128;
    const u128 m = s.significand;
    // I: the first `whole` digits (zeros past the last).
    u128 integer = 0;
    long taken = 0;
    const char *q = d.first;
    for (; taken < whole; ++q) {
        if (q < d.last && q == d.point) continue;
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
            if (r == d.point) continue;
            carry = (static_cast<unsigned>(*r - '0') * m + carry) / 10;
            --left;
        }
        for (long zeros = std::min(-std::min(whole, 0L), 20L); zeros > 0; --zeros) carry /= 10;
    }
    const u128 total = integer * m + carry;
    return saturate_magnitude(negative, total > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(total));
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
template <class Mark>
field word_at(const char *p, const char *end, const Mark &mark) {
    const char *q = p;
    if (*p == '"') {
        q = skip_quoted(p, end);
        const bool closed = q > p + 1 && q[-1] == '"' && q <= end;
        if (closed && (q == end || (cls(q) & SEP)))
            return {trim_front(p + 1, q - 1), trim_back(p + 1, q - 1), q};
    }
    while (q < end && !mark.separates(q)) ++q;
    return {p, q, q};
}

// [SECTION] The reader

// After a line end, what may begin a comment line.
inline bool may_begin_comment(const char *p) { return cls(p) & LEAD; }

template <bool Comma>
struct reader {
    const char *text, *end;
    decimal_mark<Comma> mark;
    const numberfile_scale *scale;  // null for none
    numberfile_parsed out{};
    long capacity = 0;

    bool push(number32 n) {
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

    // A fault at b: where it is, in lines and characters from 1.
    void locate(const char *b) {
        out.err = VN_ERR_FORMAT;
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
    // A word where a number belongs.
    void fail(const char *b, const char *e) {
        locate(b);
        out.word = b;
        out.wordlength = e - b;
    }

    bool read_field(const field &f) {
        if (scale) {
            decimal_text d;
            if (!read_decimal_text(f.begin, f.end, &d, mark.comma)) {
                fail(f.begin, f.end);
                return false;
            }
            return push(scaled_part(d, *scale));
        }
        number32 n{};
        const char *q = f.begin < f.end ? read_integer(f.begin, f.end, &n) : nullptr;
        if (q != f.end && !read_decimal(f.begin, f.end, &n, mark.comma)) {
            fail(f.begin, f.end);
            return false;
        }
        return push(n);
    }

    // A line that begins with '#' or ';' (after spaces or tabs) is a comment, as numpy heads
    // what it saves and sox writes `; Sample Rate 8000`. From p, in the leading spaces of a
    // line, answers the first place that is in no comment line.
    const char *past_comments(const char *p) const {
        for (;;) {
            const char *q = p;
            while (q < end && (*q == ' ' || *q == '\t')) ++q;
            if (q >= end || (*q != '#' && *q != ';')) return p;
            q = static_cast<const char *>(std::memchr(q, '\n', static_cast<size_t>(end - q)));
            p = q ? q + 1 : end;
        }
    }

    // Every number of [p, end), p at a line's start. The plain integer is read here; all else
    // goes through word_at and read_decimal.
    void every_number(const char *p) {
        if (may_begin_comment(p)) p = past_comments(p);
        for (;;) {
            while (cls(p) & SEP)  // the zero after the text stops it
                if (*p++ == '\n' && may_begin_comment(p)) p = past_comments(p);
            if (p >= end) return;
            number32 n;
            const char *q = scale ? nullptr : read_integer(p, end, &n);
            if (q && (q == end || mark.separates(q))) {
                if (!push(n)) return;
                p = q;
                continue;
            }
            const field f = word_at(p, end, mark);
            if (!read_field(f)) return;
            p = f.next;
        }
    }

    // Whether the row from p on has a comma, semicolon or tab outside quotes before its end.
    bool row_delimited(const char *p) const {
        for (; p < end && *p != '\n'; ++p) {
            if (*p == '"') p = skip_quoted(p, end) - 1;
            else if (mark.delimits(p)) return true;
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
            while (q < end && !mark.separates(q)) {
                if (*q == '"') q = skip_quoted(q, end);
                else ++q;
            }
            const char *after = q;
            while (after < end && (cls(after) & SPACE)) ++after;
            if (after >= end || *after == '\n') return finish(p, q, after);
            if (mark.delimits(after)) return finish(p, q, after + 1);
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

    // Field `column` of each row from p on, p at a row's start.
    void one_column(const char *p, long column) {
        while (p < end) {
            if (may_begin_comment(p)) p = past_comments(p);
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
                    number32 n;
                    const char *b = trim_front(p, end);
                    const char *q = b < end ? read_integer(b, end, &n) : nullptr;
                    const char *after = q;
                    while (q && after < end && (cls(after) & SPACE)) ++after;
                    if (q && (after == end || *after == '\n' || mark.delimits(after))) {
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

    // The first line: past blank lines and comment lines.
    const char *first_line(const char *p) const {
        for (;;) {
            while (p < end && (*p == '\n' || (cls(p) & SPACE))) ++p;
            const char *q = past_comments(p);
            if (q == p) return p;
            p = q;
        }
    }
    static const char *line_end(const char *p, const char *end) {
        const void *q = std::memchr(p, '\n', static_cast<size_t>(end - p));
        return q ? static_cast<const char *>(q) : end;
    }

    // Whether the line from p has a semicolon outside quotes: its fields are separated by
    // semicolons (and a comma may be a decimal mark).
    bool semicolons(const char *p) const {
        for (; p < end && *p != '\n'; ++p) {
            if (*p == '"') p = skip_quoted(p, end) - 1;
            else if (*p == ';') return true;
        }
        return false;
    }

    // The fields of the first row with data from p on (comment and blank lines skipped), as a
    // column is read: the first `capacity` of them into out; answers how many the row has,
    // and in *after where the text goes on past the row.
    long row_fields(const char *p, field *out, long capacity, const char **after) const {
        *after = end;
        for (;;) {
            if (may_begin_comment(p)) p = past_comments(p);
            p = trim_front(p, end);
            if (p >= end) return 0;
            if (*p != '\n') break;
            ++p;
        }
        int delimited = -1;
        long n = 0;
        for (;;) {
            const field f = field_at(p, delimited);
            if (n < capacity) out[n] = f;
            ++n;
            p = f.next;
            if (p >= end || *p == '\n') {
                *after = p < end ? p + 1 : end;
                return n;
            }
        }
    }

    // Whether the line is the header that export writes above `index,value` lines.
    bool export_header(const char *line) const {
        static constexpr char kHeader[] = "index,value";
        constexpr long n = sizeof kHeader - 1;
        if (end - line < n || std::memcmp(line, kHeader, n) != 0) return false;
        const char *q = line + n;
        while (q < end && (cls(q) & SPACE)) ++q;  // CRLF
        return q == end || *q == '\n';
    }

    // Whether the line from p begins with an empty field: nothing but spaces, or "", before
    // its first delimiter. Pandas heads its index column so, the column having no name.
    bool empty_first_field(const char *p, const char *stop) const {
        p = trim_front(p, stop);
        if (stop - p >= 2 && p[0] == '"' && p[1] == '"') p = trim_front(p + 2, stop);
        return p < stop && mark.delimits(p);
    }

    // A first line holding no number is a header, and so is one whose first field is empty
    // (the `,0` that pandas writes above a series holds a number, but names no data): answers
    // where the numbers start.
    const char *past_header(const char *line) const {
        const char *stop = line_end(line, end);
        const char *after = stop < end ? stop + 1 : end;
        if (empty_first_field(line, stop)) return after;
        for (const char *q = line; q < stop;) {
            while (q < stop && (cls(q) & SEP)) ++q;
            if (q >= stop) break;
            const field f = word_at(q, stop, mark);
            number32 n;
            if (read_decimal(f.begin, f.end, &n, mark.comma)) return line;
            q = f.next;
        }
        return after;
    }
};

}  // namespace

namespace {

// The numbers from the first line on, the header skipped; the kind of file already known.
template <bool Comma>
numberfile_parsed read_numbers(const char *text, const char *end, const char *line, long column,
                               const numberfile_scale *scale) {
    reader<Comma> r{text, end, {text}, scale};
    r.out.readcolumn = column;
    const char *p = r.past_header(line);
    if (column > 0) r.one_column(p, column);
    else r.every_number(p);
    return r.out;
}

}  // namespace

numberfile_parsed numberfile_parse(const char *text, long length, long column,
                                   const numberfile_scale *scale) {
    // A byte-order mark before the text is no part of it (nor of the first line's columns).
    const bool mark = length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0;
    // A scale of 1 is no scale: the plain reader, as fast as ever.
    if (scale && scale->significand == 1 && scale->exponent == 0 && !scale->negative)
        scale = nullptr;
    reader<false> r{mark ? text + 3 : text, text + length, {mark ? text + 3 : text}, nullptr};
    // A NUL byte is in no text that a program writes as numbers: a binary file read by
    // mistake, which no line of it may be taken as a header or comment to hide.
    if (const void *nul = std::memchr(r.text, '\0', static_cast<size_t>(r.end - r.text))) {
        r.locate(static_cast<const char *>(nul));
        r.out.nul = true;
        return r.out;
    }
    const char *line = r.first_line(r.text);
    // The export's own CSV imports as it was exported: its value column.
    if (column == 0 && r.export_header(line)) column = 2;
    numberfile_parsed out = r.semicolons(line) ? read_numbers<true>(r.text, r.end, line, column, scale)
                                               : read_numbers<false>(r.text, r.end, line, column, scale);
    if (out.err != VN_ERR_NONE) {
        sysmem_freeptr(out.values);
        out.values = nullptr;
        out.count = 0;
    }
    return out;
}

namespace {

template <bool Comma>
long first_row(const char *text, const char *end, const char *line, numberfile_field *out,
               long capacity, long *preselect, bool *more) {
    reader<Comma> r{text, end, {text}, nullptr};
    // The export's own file and a headed index column (pandas) have their values second.
    *preselect = r.export_header(line) || r.empty_first_field(line, r.line_end(line, end)) ? 2 : 1;
    field fields[kNumberfileRowFields];
    const char *after = end;
    const long n = r.row_fields(r.past_header(line), fields, std::min(capacity, kNumberfileRowFields), &after);
    *more = r.first_line(after) < end;
    for (long i = 0; i < std::min(n, std::min(capacity, kNumberfileRowFields)); ++i)
        out[i] = {fields[i].begin, fields[i].end - fields[i].begin};
    if (*preselect > n) *preselect = 1;
    return n;
}

}  // namespace

long numberfile_firstrow(const char *text, long length, numberfile_field *out, long capacity,
                         long *preselect, bool *more) {
    *preselect = 1;
    *more = false;
    const bool mark = length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0;
    reader<false> r{mark ? text + 3 : text, text + length, {mark ? text + 3 : text}, nullptr};
    if (std::memchr(r.text, '\0', static_cast<size_t>(r.end - r.text))) return 0;
    const char *line = r.first_line(r.text);
    return r.semicolons(line) ? first_row<true>(r.text, r.end, line, out, capacity, preselect, more)
                              : first_row<false>(r.text, r.end, line, out, capacity, preselect, more);
}

bool numberfile_scale_read(const char *text, numberfile_scale *out) {
    decimal_text d;
    if (!read_decimal_text(text, text + std::strlen(text), &d)) return false;
    *out = {d.negative, 0, 0};
    if (!d.first) return true;  // zero
    // The significant digits without the zeros that end them.
    long digits = d.digits;
    const char *last = d.last;
    for (long skip = 0; digits > 1;) {
        const char c = last[-1 - skip];
        if (last - 1 - skip == d.point) {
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
        if (q == d.point) continue;
        m = m * 10 + static_cast<uint64_t>(*q - '0');
        ++taken;
    }
    *out = {d.negative, m, d.whole - digits};
    return true;
}

// [SECTION] import and export

namespace {

using chars_guard = host_guard<char *, sysmem_freeptr>;

// A word as the console shows it: its first 32 characters (then "..."), so that a binary file
// read by mistake gives one readable line. A character is a byte and the continuation bytes
// that UTF-8 has it lead; a control character, and a byte that leads no whole character, shows
// as '?'. At most four bytes a character whatever the bytes are, so the buffer holds any word.
constexpr long kShownChars = 32;
constexpr long kShownBytes = kShownChars * 4 + 3 + 1;  // the characters, "...", the zero
void show_word(char (&out)[kShownBytes], const char *w, long n) {
    auto byte = [w](long i) { return static_cast<unsigned char>(w[i]); };
    long i = 0, o = 0;
    for (long chars = 0; i < n && chars < kShownChars; ++chars) {
        const unsigned char lead = byte(i);
        const long width = lead >= 0xC2 && lead <= 0xF4 ? (lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2) : 1;
        long whole = 1;
        while (whole < width && i + whole < n && (byte(i + whole) & 0xC0) == 0x80) ++whole;
        if (width > 1 && whole == width) {
            std::memcpy(out + o, w + i, static_cast<size_t>(width));
            o += width;
            i += width;
            continue;
        }
        out[o++] = lead < 0x20 || lead >= 0x7f ? '?' : static_cast<char>(lead);
        ++i;
    }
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

vn_err tabledata_importchoices_of(const char *filename, vn_pathid path, tabledata_importchoices *out) {
    *out = tabledata_importchoices{};
    out->preselect = 1;
    chars_guard text;
    long length = 0;
    if (vn_err err = sysfile_readbytes(filename, path, text.out(), &length); err != VN_ERR_NONE) return err;
    if (const long channels = soundfile_channels(text.get(), length)) {
        out->sound = true;
        out->count = std::min(channels, kNumberfileRowFields);
        for (long k = 1; k <= out->count; ++k)
            std::snprintf(out->labels[k - 1], kImportChoiceLabel, "%d", static_cast<int>(k));
        return VN_ERR_NONE;
    }
    numberfile_field fields[kNumberfileRowFields];
    bool more = false;
    const long n = numberfile_firstrow(text.get(), length, fields, kNumberfileRowFields, &out->preselect, &more);
    // Numbers on one line alone are a list, not a row of columns: nothing to choose.
    out->count = more ? std::min(n, kNumberfileRowFields) : std::min(n, 1L);
    constexpr int kShown = 12;  // of a field's bytes; a longer one ends in "..."
    for (long k = 1; k <= out->count; ++k) {
        const numberfile_field &f = fields[k - 1];
        char shown[kShownBytes];
        show_word(shown, f.begin, std::min<long>(f.length, kShown));
        for (size_t n = std::strlen(shown); f.length > kShown && n > 0 && shown[n - 1] == ' ';) shown[--n] = '\0';
        std::snprintf(out->labels[k - 1], kImportChoiceLabel, "%d: %.12s%s", static_cast<int>(k), shown,
                      f.length > kShown ? "..." : "");
    }
    return VN_ERR_NONE;
}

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
        if (!dialog)
            object_error(errobj, err == VN_ERR_NOT_REGULAR ? "%s: not a regular file" : "%s: file not found",
                         name->s_name);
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
            object_error(errobj, err == VN_ERR_OUT_OF_MEM    ? "%s: out of memory reading file"
                                 : err == VN_ERR_NOT_REGULAR ? "%s: not a regular file"
                                 : err == VN_ERR_TOO_LARGE   ? "%s: larger than 1 GiB"
                                                             : "%s: error reading file",
                         shown);
            return err;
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
        if (got.err == VN_ERR_FORMAT && got.nul) {
            object_error(errobj, "%s:%ld:%ld: a NUL byte: not a text file", shown, got.line, got.column);
            report_neither(errobj, shown);
            return got.err;
        }
        if (got.err == VN_ERR_FORMAT) {
            char word[kShownBytes];
            show_word(word, got.word, got.wordlength);
            object_error(errobj, "%s:%ld:%ld: \"%s\" is not a number", shown, got.line,
                         got.column, word);
            if (binary(text.get(), length)) report_neither(errobj, shown);
            return got.err;
        }
        neither = !sound && got.count == 0 && binary(text.get(), length);
    }
    if (!sound) column = got.readcolumn;  // the export's own CSV is read by its value column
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
