// patcherfile.cpp: .vpat files.
//   {"patcher": {"rect": [l,t,w,h], "boxes": [{"box": {...}}], "lines": [{"source": [id, outlet],
//    "destination": [id, inlet]}]}}
// A box dictionary holds id, varname, text, vornclass, patching_rect, the attributes whose
// class gives them the "save" property, then what the box writes itself.
//
// Index of this file:
// [SECTION] Atoms and JSON
// [SECTION] Saving
// [SECTION] Opening
#include "vorn/patcher/patcherfile.h"
#include "vorn/patcher/views.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <unordered_map>
#include <memory>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn {
namespace {

using json = nlohmann::ordered_json;
using save_fn = void (*)(vn_object *, vn_dictionary *);

struct DictGuard {
    vn_dictionary *d;
    ~DictGuard() {
        if (d) object_free(d);
    }
};

vn_common_symbols *syms() { return common_symbols_gettable(); }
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

// [SECTION] Saving

// JSON text is UTF-8: the writer puts U+FFFD in place of anything else, so such a symbol
// reads back changed.
bool valid_utf8(const char *s) {
    const auto *p = reinterpret_cast<const unsigned char *>(s);
    while (*p) {
        unsigned c = *p++;
        if (c < 0x80) continue;
        int more = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : -1;
        if (more < 0) return false;
        unsigned lo = 0x80, hi = 0xBF;  // the second byte's range, narrower after some leads
        if (c == 0xE0) lo = 0xA0;
        else if (c == 0xED) hi = 0x9F;  // no surrogates
        else if (c == 0xF0) lo = 0x90;
        else if (c == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
        for (int i = 0; i < more; ++i, ++p) {
            if (*p < (i ? 0x80u : lo) || *p > (i ? 0xBFu : hi)) return false;
        }
    }
    return true;
}

bool atoms_utf8(const std::vector<vn_atom> &atoms) {
    for (const vn_atom &a : atoms)
        if (a.a_type == VN_ATOM_SYM && !valid_utf8(a.a_w.w_sym->s_name)) return false;
    return true;
}

// The box's saved entries, as the patcher file holds them: the host's keys, the attributes
// with the "save" property, then what the box writes itself. The caller owns the dictionary
// and frees it with object_free; null when memory runs out.
vn_dictionary *box_entries(Box *b, const std::string &id) {
    vn_dictionary *d = dictionary_new();
    if (!d) return nullptr;
    dictionary_appendsym(d, gensym("id"), gensym(id.c_str()));
    if (!b->varname.empty()) dictionary_appendsym(d, gensym("varname"), gensym(b->varname.c_str()));
    dictionary_appendsym(d, gensym("text"), gensym(b->text.c_str()));
    dictionary_appendsym(d, gensym("vornclass"), b->cls);
    dict_rect(d, gensym("patching_rect"), b->rect);

    vn_class *c = object_class(b->inner);
    for (vn_symbol *attr : class_attr_names(c)) {
        if (!has_save(c, attr)) continue;
        long argc = 0;
        vn_atom *argv = nullptr;
        vn_err err = object_attr_getvalueof(b->inner, attr, &argc, &argv);
        if (err == VN_ERR_NONE) dictionary_appendatoms(d, attr, argc, argv);
        if (argv) sysmem_freeptr(argv);
    }
    vn_method m = object_getmethod(b->inner, gensym(is_flag4(c) ? "jsave" : "appendtodictionary"));
    if (m) reinterpret_cast<save_fn>(m)(b->inner, d);
    return d;
}

std::string dump(const json &v) { return v.dump(-1, ' ', false, json::error_handler_t::replace); }

// Text handed to the file in pieces, so that a box of many values is never held as text
// whole. The first error of the file stops everything after it.
struct Out {
    const FilePut &put;
    std::string buf;
    int err = 0;
    explicit Out(const FilePut &p) : put(p) {}
    void flush() {
        if (!err && !buf.empty()) err = put(buf.data(), buf.size());
        buf.clear();
    }
    Out &operator<<(const std::string &t) {
        buf += t;
        if (buf.size() >= (1u << 20)) flush();
        return *this;
    }
    // One atom as JSON: integers straight from to_chars (as the JSON library writes them),
    // the rest through the library.
    void atom(const vn_atom &a) {
        if (a.a_type == VN_ATOM_INT) {
            char t[24];
            buf.append(t, (size_t)(std::to_chars(t, t + sizeof t, a.a_w.w_long).ptr - t));
        } else {
            buf += dump(atom_json(a));
        }
        if (buf.size() >= (1u << 20)) flush();
    }
};

// A box's entries as pretty() writes an object of them at this indent: one atom as a scalar,
// any other count as a flat array.
void box_text(vn_dictionary *d, int indent, Out &out) {
    const std::vector<DictEntry> &entries = dictionary_entries_ref(d);
    if (entries.empty()) {
        out << "{}";
        return;
    }
    std::string pad((size_t)indent + 2, ' ');
    out << "{\n";
    for (size_t k = 0; k < entries.size(); ++k) {
        const DictEntry &e = entries[k];
        out << (k ? ",\n" : "") << pad << dump(json(e.key->s_name)) << ": ";
        size_t kept = 0;
        for (const vn_atom &a : e.atoms) kept += a.a_type == VN_ATOM_INT || a.a_type == VN_ATOM_FLOAT || a.a_type == VN_ATOM_SYM;
        bool list = kept != 1;
        if (list) out << "[";
        bool first = true;
        for (const vn_atom &a : e.atoms) {
            if (a.a_type != VN_ATOM_INT && a.a_type != VN_ATOM_FLOAT && a.a_type != VN_ATOM_SYM) continue;
            if (!first) out << ", ";
            first = false;
            out.atom(a);
        }
        if (list) out << "]";
    }
    out << "\n" << std::string((size_t)indent, ' ') << "}";
}

// Names the entries of a box that the file cannot hold as they are.
void warn_not_utf8(Box *b, vn_dictionary *d) {
    std::string changed;
    for (const DictEntry &e : dictionary_entries_ref(d))
        if (!atoms_utf8(e.atoms)) changed += (changed.empty() ? "" : ", ") + std::string(e.key->s_name);
    if (!changed.empty())
        object_warn(b->inner, "%s: not UTF-8 text; saved with U+FFFD in place of the bad bytes, it reads back changed",
                    changed.c_str());
}

// Two-space indents, with arrays of plain values kept on one line so that a rectangle or a
// list of values reads as one.
void pretty(const json &j, int indent, std::string &out) {
    auto dump = [](const json &v) { return v.dump(-1, ' ', false, json::error_handler_t::replace); };
    std::string pad((size_t)indent + 2, ' ');
    if (j.is_object()) {
        if (j.empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!first) out += ",\n";
            first = false;
            out += pad + dump(json(it.key())) + ": ";
            pretty(it.value(), indent + 2, out);
        }
        out += "\n" + std::string((size_t)indent, ' ') + "}";
    } else if (j.is_array()) {
        bool flat = true;
        for (const json &e : j) flat = flat && !e.is_structured();
        if (flat) {
            out += "[";
            for (size_t i = 0; i < j.size(); i++) out += (i ? ", " : "") + dump(j[i]);
            out += "]";
            return;
        }
        out += "[\n";
        for (size_t i = 0; i < j.size(); i++) {
            if (i) out += ",\n";
            out += pad;
            pretty(j[i], indent + 2, out);
        }
        out += "\n" + std::string((size_t)indent, ' ') + "]";
    } else {
        out += dump(j);
    }
}

}  // namespace

bool patcher_save(Patcher *p, const std::string &path, const std::string &shown) {
    std::map<vn_object *, std::string> ids;
    long n = 0;
    for (auto &b : p->boxes) ids[b->inner] = "obj-" + std::to_string(++n);
    json lines = json::array();
    for (auto &b : p->boxes) {
        for (const Cord &c : object_cords(b->inner)) {
            auto to = ids.find(c.dst);
            if (to == ids.end()) continue;  // watch printers and objects outside the patcher
            lines.push_back(json{{"source", json::array({ids[b->inner], c.outlet})},
                                 {"destination", json::array({to->second, c.inlet})}});
        }
    }
    // The text pretty() would make of the whole patcher, made box by box: each box's entries
    // live only while it is written. The writer may ask for the text twice; the console hears
    // about a box once.
    bool warned = false;
    auto content = [&](const FilePut &put) {
        Out out(put);
        std::string text;
        pretty(json::array({p->rect.x, p->rect.y, p->rect.width, p->rect.height}), 4, text);
        out << "{\n  \"patcher\": {\n    \"rect\": " << text << ",\n    \"boxes\": ";
        if (p->boxes.empty()) out << "[]";
        else {
            out << "[\n";
            for (size_t i = 0; i < p->boxes.size() && !out.err; ++i) {
                Box *b = p->boxes[i].get();
                DictGuard g{box_entries(b, ids[b->inner])};
                if (!g.d) return ENOMEM;
                if (!warned) warn_not_utf8(b, g.d);
                out << (i ? ",\n" : "") << "      {\n        \"box\": ";
                box_text(g.d, 8, out);
                out << "\n      }";
            }
            out << "\n    ]";
        }
        warned = true;
        text.clear();
        pretty(lines, 4, text);
        out << ",\n    \"lines\": " << text << "\n  }\n}\n";
        out.flush();
        return out.err;
    };
    // The runtime's writer keeps the old file whole on failure and names file and reason.
    (void)shown;
    return write_file_atomic(path, content);
}

// [SECTION] Opening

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
};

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

struct Loader {
    std::string shown;
    Patcher *p = nullptr;
    NameMap ids;  // boxes by the ids the file gives them
    std::vector<std::vector<vn_atom>> lists;  // the long lists, read as atoms

    void error(const std::string &where, const std::string &text) {
        console_error("%s: %s: %s", shown.c_str(), where.c_str(), text.c_str());
    }

    // The saved entries as a dictionary (defaults of a flag-4 class first, never for an
    // attribute whose value lives outside the box); false when an entry cannot be read back.
    bool fill(vn_dictionary *d, vn_class *c, const json &bj, const std::string &where) {
        if (is_flag4(c)) box_new_defaults(c, d, nullptr, false);
        bool ok = true;
        for (auto it = bj.begin(); it != bj.end(); ++it) {
            const json &v = it.value();
            if (v.is_binary() && v.get_binary().has_subtype() && v.get_binary().subtype() < lists.size()) {
                // A long list goes into the dictionary as it was read, without a copy.
                dictionary_put_atoms(d, gensym(it.key().c_str()), std::move(lists[v.get_binary().subtype()]));
                continue;
            }
            std::vector<vn_atom> atoms;
            if (!json_atoms(v, atoms)) {
                error(where, "entry \"" + it.key() + "\" is not a number, text or list of them");
                ok = false;
                continue;
            }
            dictionary_appendatoms(d, gensym(it.key().c_str()), (long)atoms.size(), atoms.data());
        }
        return ok;
    }

    void box(const json &item, size_t index) {
        std::string where = "box " + std::to_string(index + 1);
        if (!item.is_object() || !item.contains("box") || !item["box"].is_object()) {
            error(where, "not a box dictionary");
            return;
        }
        const json &bj = item["box"];
        std::string id;
        if (bj.contains("id") && bj["id"].is_string()) where = id = bj["id"].get<std::string>();

        std::string text;
        if (bj.contains("text") && bj["text"].is_string())
            text = bj["text"].get<std::string>();
        else if (bj.contains("vornclass") && bj["vornclass"].is_string())
            text = bj["vornclass"].get<std::string>();
        std::vector<std::vector<vn_atom>> msgs;
        std::string perr;
        if (!text_to_messages(text, msgs, &perr)) {
            error(where, "text \"" + text + "\": " + perr);
            return;
        }
        std::vector<vn_atom> atoms = msgs.empty() ? std::vector<vn_atom>{} : msgs[0];
        if (atoms.empty()) {
            error(where, "no text");
            return;
        }
        if (atoms[0].a_type != VN_ATOM_SYM) {
            error(where, "\"" + atom_to_text(atoms[0]) + "\" is not a class name");
            return;
        }
        vn_class *c = class_findbyname(syms()->s_box, atoms[0].a_w.w_sym);
        if (!c) {
            error(where, "no class \"" + std::string(atoms[0].a_w.w_sym->s_name) + "\"");
            return;
        }
        vn_rect rect = patcher_next_rect(p);
        if (bj.contains("patching_rect") && !json_rect(bj["patching_rect"], rect)) {
            error(where, "patching_rect is not four numbers");
            rect = patcher_next_rect(p);
        } else if (rect.width < 0 || rect.height < 0) {
            error(where, "patching_rect has a width or height below 0");
            rect = patcher_next_rect(p);
        }
        std::string name;
        if (bj.contains("varname") && bj["varname"].is_string()) name = bj["varname"].get<std::string>();
        if (!name.empty() && patcher_find(p, name)) {
            error(where, "the name \"" + name + "\" is already in use; the box has none");
            name.clear();
        }

        DictGuard g{dictionary_new()};
        if (!g.d) {
            error(where, "out of memory");
            return;
        }
        fill(g.d, c, bj, where);
        std::string cerr;
        Box *b = is_flag4(c)
                     ? box_new_dictionary(p, name, class_nameget(c), atoms_to_boxtext(atoms), g.d,
                                          rect, &cerr)
                     : box_new_restored(p, name, atoms, g.d, rect, &cerr);
        if (!b) {
            error(where, cerr);
            return;
        }
        if (!is_flag4(c)) {
            // Saved attributes go in as the inspector would set them, under the event context
            // that tells the box a patcher is being restored.
            EventContextScope ctx(VN_EVENT_KIND_PATCHER, VN_EVENT_CODE_RESTORE_ATTRS);
            // Only the saved attributes are copied out (the values of a table stay where
            // they are); a setter may change the dictionary, so each is looked up anew.
            std::vector<vn_symbol *> keys;
            for (const DictEntry &e : dictionary_entries_ref(g.d))
                if (has_save(c, e.key)) keys.push_back(e.key);
            for (vn_symbol *key : keys) {
                long argc = 0;
                vn_atom *argv = nullptr;
                if (!b->inner || dictionary_getatoms(g.d, key, &argc, &argv) != VN_ERR_NONE) continue;
                std::vector<vn_atom> v(argv, argv + argc);
                object_attr_setvalueof(b->inner, key, (long)v.size(), v.data());
            }
        }
        if (!id.empty()) {
            if (ids.find(id))
                error(id, "the id is used twice; cords reach the first box");
            else
                ids.set(id, b);
        }
    }

    bool end(const json &j, std::string &id, long &n) {
        if (!j.is_array() || j.size() != 2 || !j[0].is_string() || !j[1].is_number_integer())
            return false;
        id = j[0].get<std::string>();
        n = j[1].get<long>();
        return true;
    }

    void line(const json &item, size_t index) {
        std::string where = "line " + std::to_string(index + 1);
        std::string sid, did;
        long outlet = 0, inlet = 0;
        if (!item.is_object() || !item.contains("source") || !item.contains("destination") ||
            !end(item["source"], sid, outlet) || !end(item["destination"], did, inlet)) {
            error(where, "not a cord: needs \"source\" and \"destination\" as [id, number]");
            return;
        }
        Box *s = ids.find(sid), *d = ids.find(did);
        if (!s || !d) {
            error(where, "no box \"" + (!s ? sid : did) + "\"");
            return;
        }
        if (outlet < 0 || outlet >= object_outlet_count(s->inner) || inlet < 0 ||
            inlet >= object_inlet_count(d->inner) ||
            connect(s->inner, outlet, d->inner, inlet) != VN_ERR_NONE) {
            error(where, "cannot connect " + sid + " " + std::to_string(outlet) + " to " + did +
                             " " + std::to_string(inlet));
        }
    }
};

}  // namespace

Patcher *patcher_open(const std::string &path, const std::string &shown) {
    FileChunks file;
    std::string why;
    if (!file.open(path, &why)) {
        console_error("%s: cannot open: %s", shown.c_str(), why.c_str());
        return nullptr;
    }
    std::vector<ListShape> shapes;
    if (!measure_lists(file, shapes)) {
        console_error("%s: not a patcher file: nested deeper than %d levels", shown.c_str(), kMaxNesting);
        return nullptr;
    }
    Loader ld;
    // With the long lists read by the feed; a file that does not parse is parsed again
    // without, so that the parser's message gives the place in the text as the file has it.
    std::unique_ptr<PatcherSax> sax;
    bool parsed = false;
    for (bool fast : {true, false}) {
        file.rewind();
        ld.lists.clear();
        sax = std::make_unique<PatcherSax>(shapes, ld.lists);
        Feed feed(file, shapes, ld.lists, fast);
        sax->feed = &feed;
        parsed = json::sax_parse(FileChars(&feed), FileChars(), sax.get());
        if (file.err || feed.changed) {
            console_error("%s: cannot read: %s", shown.c_str(),
                          file.err ? std::strerror(file.err) : "the file changed while it was read");
            return nullptr;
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
        return nullptr;
    }
    json root = std::move(sax->root);
    const json *pj = nullptr;
    if (root.is_object() && root.contains("patcher") && root["patcher"].is_object())
        pj = &root["patcher"];
    if (!pj || (pj->contains("boxes") && !(*pj)["boxes"].is_array()) ||
        (pj->contains("lines") && !(*pj)["lines"].is_array())) {
        console_error("%s: not a patcher file: needs {\"patcher\": {\"boxes\": [...], \"lines\": [...]}}",
                      shown.c_str());
        return nullptr;
    }

    ld.shown = shown;
    ld.p = patcher_new();
    if (!ld.p) {
        console_error("%s: out of memory", shown.c_str());
        return nullptr;
    }
    if (pj->contains("rect") && !json_rect((*pj)["rect"], ld.p->rect))
        console_error("%s: rect is not four numbers", shown.c_str());
    if (pj->contains("boxes")) {
        // Each box's part of the document goes once the box is made, so the objects of the
        // boxes after it take its memory: a large patcher stays within what the caches hold.
        json &boxes = root["patcher"]["boxes"];
        for (size_t i = 0; i < boxes.size(); i++) {
            json item = std::move(boxes[i]);
            ld.box(item, i);
        }
    }
    if (pj->contains("lines")) {
        const json &lines = (*pj)["lines"];
        for (size_t i = 0; i < lines.size(); i++) ld.line(lines[i], i);
    }
    return ld.p;
}

}  // namespace vorn
