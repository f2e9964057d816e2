// patchersave.cpp: saving patcher files (.vpat).
//   {"patcher": {"rect": [l,t,w,h], "boxes": [{"box": {...}}], "lines": [{"source": [id, outlet],
//    "destination": [id, inlet]}]}}
// A box dictionary holds id, varname, text, vornclass, patching_rect (and fixed_width 1 for a
// text box whose width its user set), the attributes whose class gives them the "save"
// property, then what the box writes itself.
#include "vorn/patcher/patcherfile.h"
#include "vorn/patcher/patcherjson.h"
#include "vorn/runtime/hostguards.h"

#include <cerrno>
#include <charconv>
#include <map>

namespace vorn {
namespace {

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
    if (b->width_kept) dictionary_appendlong(d, gensym("fixed_width"), 1);

    vn_class *c = object_class(b->inner);
    for (vn_symbol *attr : class_attr_names(c)) {
        if (!has_save(c, attr)) continue;
        long argc = 0;
        vn_atom *argv = nullptr;
        vn_err err = object_attr_getvalueof(b->inner, attr, &argc, &argv);
        if (err == VN_ERR_NONE) dictionary_appendatoms(d, attr, argc, argv);
        if (argv) sysmem_freeptr(argv);
    }
    auto save = cant_method<vn_save_fn>(b->inner, gensym(is_flag4(c) ? "jsave" : "appendtodictionary"));
    if (save) save(b->inner, d);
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
                if (!g) return ENOMEM;
                if (!warned) warn_not_utf8(b, g.get());
                out << (i ? ",\n" : "") << "      {\n        \"box\": ";
                box_text(g.get(), 8, out);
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
    if (!write_file_atomic(path, content)) return false;
    patcher_set_changed(p, false);
    p->file = path;
    return true;
}

}  // namespace vorn
