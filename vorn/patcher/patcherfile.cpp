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

#include <cstdio>
#include <cstring>
#include <limits>
#include <map>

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

// One atom is a scalar, any other count an array.
json atoms_json(const std::vector<vn_atom> &atoms) {
    std::vector<vn_atom> kept;
    for (const vn_atom &a : atoms)
        if (a.a_type == VN_ATOM_INT || a.a_type == VN_ATOM_FLOAT || a.a_type == VN_ATOM_SYM)
            kept.push_back(a);
    if (kept.size() == 1) return atom_json(kept[0]);
    json arr = json::array();
    for (const vn_atom &a : kept) arr.push_back(atom_json(a));
    return arr;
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

json box_json(Box *b, const std::string &id) {
    DictGuard g{dictionary_new()};
    json out = json::object();
    if (!g.d) return out;
    dictionary_appendsym(g.d, gensym("id"), gensym(id.c_str()));
    if (!b->varname.empty()) dictionary_appendsym(g.d, gensym("varname"), gensym(b->varname.c_str()));
    dictionary_appendsym(g.d, gensym("text"), gensym(b->text.c_str()));
    dictionary_appendsym(g.d, gensym("vornclass"), b->cls);
    dict_rect(g.d, gensym("patching_rect"), b->rect);

    vn_class *c = object_class(b->inner);
    for (vn_symbol *attr : class_attr_names(c)) {
        if (!has_save(c, attr)) continue;
        long argc = 0;
        vn_atom *argv = nullptr;
        vn_err err = object_attr_getvalueof(b->inner, attr, &argc, &argv);
        if (err == VN_ERR_NONE) dictionary_appendatoms(g.d, attr, argc, argv);
        if (argv) sysmem_freeptr(argv);
    }
    vn_method m = object_getmethod(b->inner, gensym(is_flag4(c) ? "jsave" : "appendtodictionary"));
    if (m) reinterpret_cast<save_fn>(m)(b->inner, g.d);

    std::string changed;
    for (const DictEntry &e : dictionary_entries(g.d)) {
        if (!atoms_utf8(e.atoms)) changed += (changed.empty() ? "" : ", ") + std::string(e.key->s_name);
        out[e.key->s_name] = atoms_json(e.atoms);
    }
    if (!changed.empty())
        object_warn(b->inner, "%s: not UTF-8 text; saved with U+FFFD in place of the bad bytes, it reads back changed",
                    changed.c_str());
    return out;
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

    json boxes = json::array(), lines = json::array();
    for (auto &b : p->boxes) boxes.push_back(json{{"box", box_json(b.get(), ids[b->inner])}});
    for (auto &b : p->boxes) {
        for (const Cord &c : object_cords(b->inner)) {
            auto to = ids.find(c.dst);
            if (to == ids.end()) continue;  // watch printers and objects outside the patcher
            lines.push_back(json{{"source", json::array({ids[b->inner], c.outlet})},
                                 {"destination", json::array({to->second, c.inlet})}});
        }
    }
    json root = {{"patcher",
                  {{"rect", json::array({p->rect.x, p->rect.y, p->rect.width, p->rect.height})},
                   {"boxes", boxes},
                   {"lines", lines}}}};
    std::string text;
    pretty(root, 0, text);
    text += "\n";
    // The runtime's writer keeps the old file whole on failure and names file and reason.
    (void)shown;
    return write_file_atomic(path, text);
}

// [SECTION] Opening

namespace {

// A patcher nests a handful of levels (patcher, boxes, box, entry, list); far deeper text is
// no patcher, and refusing it up front keeps the parser's stack bounded.
constexpr int kMaxNesting = 64;

bool nested_too_deep(const std::string &text) {
    int depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNesting) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

struct Loader {
    std::string shown;
    Patcher *p = nullptr;
    std::map<std::string, Box *> ids;

    void error(const std::string &where, const std::string &text) {
        console_error("%s: %s: %s", shown.c_str(), where.c_str(), text.c_str());
    }

    // The saved entries as a dictionary (defaults of a flag-4 class first, never for an
    // attribute whose value lives outside the box); false when an entry cannot be read back.
    bool fill(vn_dictionary *d, vn_class *c, const json &bj, const std::string &where) {
        if (is_flag4(c)) box_new_defaults(c, d, nullptr, false);
        bool ok = true;
        for (auto it = bj.begin(); it != bj.end(); ++it) {
            std::vector<vn_atom> atoms;
            if (!json_atoms(it.value(), atoms)) {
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
            for (const DictEntry &e : dictionary_entries(g.d)) {
                if (!b->inner || !has_save(c, e.key)) continue;
                std::vector<vn_atom> v = e.atoms;
                object_attr_setvalueof(b->inner, e.key, (long)v.size(), v.data());
            }
        }
        if (!id.empty()) {
            if (ids.count(id))
                error(id, "the id is used twice; cords reach the first box");
            else
                ids[id] = b;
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
        auto s = ids.find(sid), d = ids.find(did);
        if (s == ids.end() || d == ids.end()) {
            error(where, "no box \"" + (s == ids.end() ? sid : did) + "\"");
            return;
        }
        if (outlet < 0 || outlet >= object_outlet_count(s->second->inner) || inlet < 0 ||
            inlet >= object_inlet_count(d->second->inner) ||
            connect(s->second->inner, outlet, d->second->inner, inlet) != VN_ERR_NONE) {
            error(where, "cannot connect " + sid + " " + std::to_string(outlet) + " to " + did +
                             " " + std::to_string(inlet));
        }
    }
};

}  // namespace

Patcher *patcher_open(const std::string &path, const std::string &shown) {
    std::string text, why;
    if (!read_whole_file(path, text, &why)) {
        console_error("%s: cannot open: %s", shown.c_str(), why.c_str());
        return nullptr;
    }
    if (nested_too_deep(text)) {
        console_error("%s: not a patcher file: nested deeper than %d levels", shown.c_str(), kMaxNesting);
        return nullptr;
    }
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception &e) {
        // Syntax errors and numbers too large for a double alike. The library's text starts
        // with its own tag in brackets; the user needs the rest.
        std::string why = e.what();
        size_t tag = why.find("] ");
        console_error("%s: not a patcher file: not JSON: %s", shown.c_str(),
                      tag == std::string::npos ? why.c_str() : why.c_str() + tag + 2);
        return nullptr;
    }
    const json *pj = nullptr;
    if (root.is_object() && root.contains("patcher") && root["patcher"].is_object())
        pj = &root["patcher"];
    if (!pj || (pj->contains("boxes") && !(*pj)["boxes"].is_array()) ||
        (pj->contains("lines") && !(*pj)["lines"].is_array())) {
        console_error("%s: not a patcher file: needs {\"patcher\": {\"boxes\": [...], \"lines\": [...]}}",
                      shown.c_str());
        return nullptr;
    }

    Loader ld;
    ld.shown = shown;
    ld.p = patcher_new();
    if (!ld.p) {
        console_error("%s: out of memory", shown.c_str());
        return nullptr;
    }
    if (pj->contains("rect") && !json_rect((*pj)["rect"], ld.p->rect))
        console_error("%s: rect is not four numbers", shown.c_str());
    if (pj->contains("boxes")) {
        const json &boxes = (*pj)["boxes"];
        for (size_t i = 0; i < boxes.size(); i++) ld.box(boxes[i], i);
    }
    if (pj->contains("lines")) {
        const json &lines = (*pj)["lines"];
        for (size_t i = 0; i < lines.size(); i++) ld.line(lines[i], i);
    }
    return ld.p;
}

}  // namespace vorn
