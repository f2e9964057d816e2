// patcherjson.cpp: atoms as JSON and back, and the streaming reader of patcher files: the
// file is read twice in pieces (once to measure its lists, once to parse it), so that its text
// is never held whole beside what is read from it.
//
// Index of this file:
// [SECTION] Atoms and JSON
// [SECTION] The streaming reader
#include "vorn/patcher/patcherjson.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn {

bool is_flag4(vn_class *c) { return (class_getflags(c) & VN_CLASS_FLAG_NEWDICTIONARY) != 0; }

bool has_save(vn_class *c, vn_symbol *attr) {
    std::vector<vn_atom> v;
    return class_attr_property(c, attr, gensym("save"), v);
}

// [SECTION] Atoms and JSON

json atom_json(const vn_atom &a) {
    switch (a.a_type) {
    case VN_ATOM_INT: return json(a.a_w.w_long);
    case VN_ATOM_FLOAT: return json(a.a_w.w_float);
    case VN_ATOM_SYM: return json(a.a_w.w_sym->s_name);
    default: return json();  // objects do not travel in files
    }
}

namespace {

bool scalar_atom(const json &j, vn_atom &a) {
    if (j.is_number_integer()) {
        if (j.is_number_unsigned() &&
            j.get<uint64_t>() > (uint64_t)std::numeric_limits<vn_int>::max())
            atom_setfloat(&a, (double)j.get<uint64_t>());
        else
            atom_setlong(&a, j.get<vn_int>());
    } else if (j.is_number_float()) {
        atom_setfloat(&a, j.get<double>());
    } else if (j.is_string()) {
        atom_setsym(&a, gensym(j.get_ref<const std::string &>().c_str()));
    } else if (j.is_boolean()) {
        atom_setlong(&a, j.get<bool>() ? 1 : 0);
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool json_atoms(const json &j, std::vector<vn_atom> &out) {
    out.clear();
    vn_atom a;
    if (j.is_array()) {
        for (const json &e : j) {
            if (!scalar_atom(e, a)) return false;
            out.push_back(a);
        }
        return true;
    }
    if (j.is_null()) return true;
    if (!scalar_atom(j, a)) return false;
    out.push_back(a);
    return true;
}

bool json_rect(const json &j, vn_rect &r) {
    if (!j.is_array() || j.size() != 4) return false;
    double v[4];
    for (size_t i = 0; i < 4; i++) {
        if (!j[i].is_number()) return false;
        v[i] = j[i].get<double>();
    }
    r = vn_rect{v[0], v[1], v[2], v[3]};
    return true;
}

void dict_rect(vn_dictionary *d, vn_symbol *key, const vn_rect &r) {
    vn_atom a[4];
    atom_setfloat(&a[0], r.x);
    atom_setfloat(&a[1], r.y);
    atom_setfloat(&a[2], r.width);
    atom_setfloat(&a[3], r.height);
    dictionary_appendatoms(d, key, 4, a);
}

// [SECTION] The streaming reader

namespace {

// A patcher nests a handful of levels (patcher, boxes, box, entry, list); far deeper text is
// no patcher, and refusing it up front keeps the parser's stack bounded.
constexpr int kMaxNesting = 64;
// Lists longer than this are read straight into atoms, kept beside the parsed document.
constexpr size_t kShortList = 16;

// A patcher file read in pieces (twice: once to measure it, once to parse it), so that its
// text is never held whole beside what is read from it.
struct FileChunks {
    int fd = -1;
    std::vector<char> buf = std::vector<char>(1 << 16);
    size_t pos = 0, len = 0;
    int err = 0;
    ~FileChunks() {
        if (fd >= 0) ::close(fd);
    }
    // Opens the file; refuses what is not a regular file (without waiting on a FIFO) and
    // files over kMaxFileBytes, with the reason in *why.
    bool open(const std::string &path, std::string *why) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) return *why = std::strerror(errno), false;
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return *why = "not a regular file", false;
        if (st.st_size > kMaxFileBytes) return *why = "larger than 1 GiB", false;
        return true;
    }
    void rewind() {
        ::lseek(fd, 0, SEEK_SET);
        pos = len = 0;
    }
    // The next byte, or -1 at the end (or on a read error, kept in err).
    int next() {
        if (pos == len) {
            ssize_t r;
            do r = ::read(fd, buf.data(), buf.size());
            while (r < 0 && errno == EINTR);
            if (r <= 0) {
                if (r < 0) err = errno;
                return -1;
            }
            pos = 0;
            len = (size_t)r;
        }
        return (unsigned char)buf[pos++];
    }
    // The bytes read and not yet taken, as pointers into the buffer: the long lists are
    // scanned there in place, element by element, and the byte loop takes what crosses the
    // end of a piece.
    const char *here() const { return buf.data() + pos; }
    const char *end() const { return buf.data() + len; }
    void take_to(const char *p) { pos = (size_t)(p - buf.data()); }
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The digits that open the eight bytes of w (the first byte lowest): how many (0 to 8), and
// their value in *v. A byte is no digit when adding 0x46 or taking 0x30 sets its top bit.
inline int opening_digits(uint64_t w, uint64_t *v) {
    const uint64_t d = w - 0x3030303030303030ull;
    const uint64_t other = ((w + 0x4646464646464646ull) | d) & 0x8080808080808080ull;
    const int n = other ? __builtin_ctzll(other) >> 3 : 8;
    if (n == 0) return 0;
    uint64_t x = d << (8 * (8 - n));  // the digits at the top, zero bytes below them
    x = ((x * 10) + (x >> 8)) & 0x00FF00FF00FF00FFull;    // pairs
    x = ((x * 100) + (x >> 16)) & 0x0000FFFF0000FFFFull;  // fours
    *v = ((x * 10000) + (x >> 32)) & 0xFFFFFFFFull;       // all eight
    return n;
}

constexpr uint64_t kTens[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// A plain integer of up to 18 digits at p, before `end` and followed by a byte there (so no
// piece cuts it): its value, and p past it. False, p as it was, for anything else.
inline bool short_integer(const char *&p, const char *end, int64_t &v) {
    const char *q = p;
    const bool minus = q < end && *q == '-';
    q += minus;
    const char *digits = q;
    uint64_t u = 0;
    for (int n = 8; n == 8 && end - q >= 8 && q - digits <= 18;) {
        uint64_t w, part = 0;
        std::memcpy(&w, q, 8);
        n = opening_digits(w, &part);
        u = u * kTens[n] + part;
        q += n;
    }
    while (q < end && is_digit(*q) && q - digits <= 18) u = u * 10 + (uint64_t)(*q++ - '0');
    const size_t n = (size_t)(q - digits);
    if (q == end || n == 0 || n > 18 || is_digit(*q) || (*digits == '0' && n > 1)) return false;
    v = minus ? -(int64_t)u : (int64_t)u;
    p = q;
    return true;
}

// What the first pass learns of each list, in the order the lists open.
struct ListShape {
    size_t count = 0;    // its elements
    bool plain = false;  // integers only (JSON's own form: no leading zero), read without the parser
};

// First pass: the shape of each list (so that the second can hold each long list in exactly
// its size, and read one of plain integers itself), and the depth check.
bool measure_lists(FileChunks &f, std::vector<ListShape> &lists) {
    // The innermost list's place: before a value, after one, or past anything but plain
    // integers (then it stays so).
    enum State : uint8_t { value, after, mixed };
    struct Open {
        bool list;
        size_t index;
        State state;
        bool empty;
    };
    std::vector<Open> open;
    auto start = [&](State to) {  // a value starts inside the innermost container
        if (open.empty() || !open.back().list) return;
        Open &o = open.back();
        if (o.empty) lists[o.index].count = 1, o.empty = false;
        o.state = to;
    };
    auto digit = [](int c) { return c >= '0' && c <= '9'; };
    int c = f.next();
    while (c >= 0) {
        Open *o = !open.empty() && open.back().list ? &open.back() : nullptr;
        if (o && o->state == value && (digit(c) || c == '-')) {
            // The run of plain integers that follows, each with its comma, counted in the
            // buffer; what ends the run (the last element, or one a piece cuts) goes on below.
            const char *p = f.here() - 1, *end = f.end(), *taken = p;
            int64_t v;
            for (;;) {
                while (p < end && is_space(*p)) ++p;
                if (!short_integer(p, end, v)) break;
                while (p < end && is_space(*p)) ++p;
                if (p == end || *p != ',') break;
                taken = ++p;
                if (o->empty) lists[o->index].count = 1, o->empty = false;
                ++lists[o->index].count;
            }
            if (taken != f.here() - 1) {
                f.take_to(taken);
                c = f.next();
                continue;  // c is the byte after the last comma taken
            }
            // A number where a plain list expects one: read whole here, the commonest case.
            int length = 0;
            if (c == '-') c = f.next(), ++length;
            bool zero = c == '0';
            int digits = 0;
            for (; digit(c); c = f.next()) ++digits;
            start(digits && !(zero && digits > 1) && digits + length <= 20 ? after : mixed);
            continue;  // c is the byte after the number
        }
        switch (c) {
            case ' ': case '\t': case '\n': case '\r': break;
            case '"': {
                start(mixed);
                bool escaped = false;
                for (c = f.next(); c >= 0 && (escaped || c != '"'); c = f.next())
                    escaped = !escaped && c == '\\';
                break;
            }
            case '[':
            case '{':
                start(mixed);
                if (open.size() >= (size_t)kMaxNesting) return false;
                if (c == '[') lists.push_back({});
                open.push_back({c == '[', c == '[' ? lists.size() - 1 : 0, value, true});
                break;
            case ']': case '}':
                if (o && c == ']') lists[o->index].plain = o->state == after || (o->state == value && o->empty);
                if (!open.empty()) open.pop_back();
                break;
            case ',':
                if (o) {
                    ++lists[o->index].count;
                    o->state = o->state == after ? value : mixed;
                }
                break;
            default: start(mixed); break;
        }
        if (c >= 0) c = f.next();
    }
    return true;
}

// Second pass: the bytes the parser reads. A long list of plain integers is read here,
// straight into atoms of its exact size, and the parser sees an empty text in its place,
// which the document then takes as the list (see PatcherSax::string).
struct Feed {
    FileChunks &file;
    const std::vector<ListShape> &shapes;
    std::vector<std::vector<vn_atom>> &lists;
    size_t next_list = 0;
    bool fast = true;       // false: every list goes to the parser
    bool in_string = false, escaped = false;
    int cur = -1;
    int injected = 0;       // closing quotes still to hand over
    long pending = -1;      // the list that the next text stands for
    bool changed = false;   // the file no longer matched the first pass
    bool used = false;      // some list was read here
    Feed(FileChunks &f, const std::vector<ListShape> &s, std::vector<std::vector<vn_atom>> &l, bool quick)
        : file(f), shapes(s), lists(l), fast(quick) {
        advance();
    }
    void advance() {
        if (injected) {
            --injected;
            cur = '"';
            return;
        }
        cur = file.next();
        if (cur < 0) return;
        if (in_string) {
            if (escaped) escaped = false;
            else if (cur == '\\') escaped = true;
            else if (cur == '"') in_string = false;
            return;
        }
        if (cur == '"') {
            in_string = true;
        } else if (cur == '[') {
            size_t k = next_list++;
            if (fast && k < shapes.size() && shapes[k].plain && shapes[k].count > kShortList) {
                used = true;
                if (!read_plain(shapes[k].count)) {
                    changed = true;
                    cur = -1;
                    return;
                }
                pending = (long)lists.size() - 1;
                cur = '"';
                injected = 1;
            }
        }
    }
    // Reads a list of plain integers up to its ']' (the '[' is read).
    bool read_plain(size_t count) {
        std::vector<vn_atom> out;
        out.reserve(count);
        auto space = [](int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        for (;;) {
            // Whole elements in the buffer, with the comma or ']' after each.
            const char *p = file.here(), *end = file.end();
            for (;;) {
                const char *q = p;
                while (q < end && is_space(*q)) ++q;
                int64_t v;
                if (!short_integer(q, end, v)) break;
                while (q < end && is_space(*q)) ++q;
                if (q == end || (*q != ',' && *q != ']')) break;
                vn_atom a;
                a.a_type = VN_ATOM_INT;
                a.a_w.w_long = v;
                out.push_back(a);
                p = q + 1;
                if (*q == ']') {
                    file.take_to(p);
                    lists.push_back(std::move(out));
                    return true;
                }
            }
            file.take_to(p);
            int c = file.next();
            while (space(c)) c = file.next();
            char tok[24];
            size_t n = 0;
            if (c == '-') tok[n++] = '-', c = file.next();
            uint64_t v = 0;
            size_t digits = 0;
            for (; c >= '0' && c <= '9'; c = file.next(), ++digits) {
                if (n == sizeof tok) return false;  // longer than the first pass lets through
                tok[n++] = (char)c;
                v = v * 10 + (uint64_t)(c - '0');
            }
            if (!digits) return false;
            vn_atom a;
            a.a_type = VN_ATOM_INT;
            if (digits <= 18) {  // cannot overflow: most values
                a.a_w.w_long = tok[0] == '-' ? -(vn_int)v : (vn_int)v;
            } else {
                vn_int w = 0;
                auto r = std::from_chars(tok, tok + n, w);
                if (r.ec == std::errc() && r.ptr == tok + n) a.a_w.w_long = w;
                else atom_setfloat(&a, std::strtod(std::string(tok, n).c_str(), nullptr));  // beyond 64 bits
            }
            out.push_back(a);
            while (space(c)) c = file.next();
            if (c == ']') {
                lists.push_back(std::move(out));
                return true;
            }
            if (c != ',') return false;
        }
    }
};

// The parser's view of the feed: an input iterator over its bytes.
struct FileChars {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char *;
    using reference = const char &;
    Feed *f = nullptr;
    char held = 0;
    FileChars() = default;
    explicit FileChars(Feed *feed) : f(feed) {}
    const char &operator*() {
        held = (char)f->cur;
        return held;
    }
    FileChars &operator++() {
        f->advance();
        return *this;
    }
    bool at_end() const { return !f || f->cur < 0; }
    bool operator==(const FileChars &o) const { return at_end() == o.at_end(); }
    bool operator!=(const FileChars &o) const { return !(*this == o); }
};

// Second pass: the document as the library parses it, except that a list of plain values
// (integers, floats, texts) longer than kShortList becomes atoms in `lists`, with a binary
// value in the document naming its index there.
struct PatcherSax {
    struct Frame {
        json *value;                 // the object or list in the document
        bool atoms = false;          // a list of plain values so far
        std::vector<json> early;     // its first kShortList values, as the document holds them
        std::vector<vn_atom> list;   // all its values as atoms, once it is longer
        size_t hint = 0;             // its length, from the first pass
    };
    json root;
    std::vector<Frame> frames;
    json *key_slot = nullptr;  // an object's next value
    const std::vector<ListShape> &shapes;
    size_t next_list = 0;
    std::vector<std::vector<vn_atom>> &lists;
    Feed *feed = nullptr;
    std::string error;

    PatcherSax(const std::vector<ListShape> &c, std::vector<std::vector<vn_atom>> &l) : shapes(c), lists(l) {}

    // Where a new value goes: the root, the object's key, or the end of the list.
    json *place(json &&v) {
        if (frames.empty()) {
            root = std::move(v);
            return &root;
        }
        Frame &f = frames.back();
        if (f.value->is_object()) {
            *key_slot = std::move(v);
            return key_slot;
        }
        if (f.atoms) to_document(f);
        f.value->push_back(std::move(v));
        return &f.value->back();
    }
    // A list of plain values that turns out to hold more: its values go into the document.
    static void to_document(Frame &f) {
        *f.value = json::array();
        // In its whole length at once: a list of many objects (a patcher's boxes) that grew by
        // doubling would free large blocks among the small ones of its elements, and each such
        // free makes the allocator sort through every small free block it holds.
        f.value->get_ref<json::array_t &>().reserve(f.hint);
        if (f.list.empty()) {
            for (json &e : f.early) f.value->push_back(std::move(e));
        } else {
            for (const vn_atom &a : f.list) f.value->push_back(atom_json(a));
        }
        f.early.clear();
        std::vector<vn_atom>().swap(f.list);
        f.atoms = false;
    }
    static vn_atom atom_of(const json &v) {
        vn_atom a;
        if (v.is_string()) atom_setsym(&a, gensym(v.get_ref<const std::string &>().c_str()));
        else if (v.is_number_float()) atom_setfloat(&a, v.get<double>());
        else atom_setlong(&a, v.get<vn_int>());
        return a;
    }
    // A plain value (an integer of 64 bits, a float, a text a symbol can hold). In a list of
    // such values the first kShortList stay values of the document, as a short list needs
    // them; past that the list becomes atoms (and only then are its texts made symbols).
    bool plain(json &&v) {
        if (frames.empty() || !frames.back().atoms) return place(std::move(v)), true;
        Frame &f = frames.back();
        if (f.list.empty() && f.early.size() < kShortList) {
            f.early.push_back(std::move(v));
            return true;
        }
        if (f.list.empty()) {
            f.list.reserve(std::max(f.hint, kShortList + 1));
            for (const json &e : f.early) f.list.push_back(atom_of(e));
            f.early.clear();
        }
        f.list.push_back(atom_of(v));
        return true;
    }
    bool null() { return place(json()), true; }
    bool boolean(bool v) { return place(json(v)), true; }
    bool number_integer(json::number_integer_t v) { return plain(json(v)); }
    bool number_unsigned(json::number_unsigned_t v) {
        if (v > (json::number_unsigned_t)std::numeric_limits<vn_int>::max()) return place(json(v)), true;
        return plain(json(v));
    }
    bool number_float(json::number_float_t v, const std::string &) { return plain(json(v)); }
    bool string(std::string &v) {
        if (feed && feed->pending >= 0) {  // a list the feed read itself
            place(json::binary({}, (std::uint64_t)feed->pending));
            feed->pending = -1;
            ++next_list;
            return true;
        }
        if (v.find('\0') != std::string::npos) return place(json(v)), true;  // no symbol holds it
        return plain(json(std::move(v)));
    }
    bool binary(json::binary_t &v) { return place(json::binary(v)), true; }
    bool start_object(std::size_t) {
        Frame f;
        f.value = place(json::object());
        frames.push_back(std::move(f));
        return true;
    }
    bool key(std::string &k) {
        // The feed's stand-in for a list where a key must be: the file is no JSON, and the
        // parse without the feed's lists says where.
        if (feed && feed->pending >= 0) return false;
        key_slot = &(*frames.back().value)[k];
        return true;
    }
    bool end_object() {
        frames.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        Frame f;
        f.value = place(json::array());
        f.atoms = true;
        f.hint = next_list < shapes.size() ? shapes[next_list].count : 0;
        ++next_list;
        frames.push_back(std::move(f));
        return true;
    }
    bool end_array() {
        Frame &f = frames.back();
        if (f.atoms) {
            if (f.list.empty()) {
                to_document(f);
            } else {
                *f.value = json::binary({}, (std::uint64_t)lists.size());
                lists.push_back(std::move(f.list));
            }
        }
        frames.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &e) {
        error = e.what();
        return false;
    }
};

}  // namespace

bool patcher_json_read(const std::string &path, const std::string &shown, json &root,
                       std::vector<std::vector<vn_atom>> &lists) {
    FileChunks file;
    std::string why;
    if (!file.open(path, &why)) {
        console_error("%s: cannot open: %s", shown.c_str(), why.c_str());
        return false;
    }
    std::vector<ListShape> shapes;
    if (!measure_lists(file, shapes)) {
        console_error("%s: not a patcher file: nested deeper than %d levels", shown.c_str(), kMaxNesting);
        return false;
    }
    // With the long lists read by the feed; a file that does not parse is parsed again
    // without, so that the parser's message gives the place in the text as the file has it.
    std::unique_ptr<PatcherSax> sax;
    bool parsed = false;
    for (bool fast : {true, false}) {
        file.rewind();
        lists.clear();
        sax = std::make_unique<PatcherSax>(shapes, lists);
        Feed feed(file, shapes, lists, fast);
        sax->feed = &feed;
        parsed = json::sax_parse(FileChars(&feed), FileChars(), sax.get());
        if (file.err || feed.changed) {
            console_error("%s: cannot read: %s", shown.c_str(),
                          file.err ? std::strerror(file.err) : "the file changed while it was read");
            return false;
        }
        sax->feed = nullptr;
        if (feed.pending >= 0) parsed = false;  // a stand-in left over: not where a value goes
        if (parsed || !feed.used) break;
    }
    if (!parsed) {
        // Syntax errors and numbers too large for a double alike. The library's text starts
        // with its own tag in brackets; the user needs the rest.
        const std::string &what = sax->error;
        size_t tag = what.find("] ");
        console_error("%s: not a patcher file: not JSON: %s", shown.c_str(),
                      tag == std::string::npos ? what.c_str() : what.c_str() + tag + 2);
        return false;
    }
    root = std::move(sax->root);
    return true;
}

}  // namespace vorn
