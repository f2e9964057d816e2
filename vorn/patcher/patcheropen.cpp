// patcheropen.cpp: opening patcher files (.vpat): the boxes from their dictionaries, then the
// cords between them. What cannot be made is reported by file and box, and the rest loads.
#include "vorn/patcher/patcherfile.h"
#include "vorn/patcher/patcherjson.h"
#include "vorn/patcher/views.h"
#include "vorn/runtime/hostguards.h"

namespace vorn {
namespace {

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
        vn_rect rect;
        bool placed = !bj.contains("patching_rect");
        if (!placed && !json_rect(bj["patching_rect"], rect)) {
            error(where, "patching_rect is not four numbers");
            placed = true;
        } else if (!placed && (rect.width < 0 || rect.height < 0)) {
            error(where, "patching_rect has a width or height below 0");
            placed = true;
        }
        if (placed) rect = patcher_place(p, c);
        std::string name;
        if (bj.contains("varname") && bj["varname"].is_string()) name = bj["varname"].get<std::string>();
        if (!name.empty() && patcher_find(p, name)) {
            error(where, "the name \"" + name + "\" is already in use; the box has none");
            name.clear();
        }

        DictGuard g{dictionary_new()};
        if (!g) {
            error(where, "out of memory");
            return;
        }
        fill(g.get(), c, bj, where);
        if (placed && is_flag4(c)) {
            // The box reads its rectangle from the dictionary: the place, not the class
            // default's corner or what the file had there.
            vn_atom r[4];
            rect_to_atoms(rect, r);
            dictionary_appendatoms(g.get(), gensym("patching_rect"), 4, r);
        }
        std::string cerr;
        Box *b = is_flag4(c)
                     ? box_new_dictionary(p, name, class_nameget(c), atoms_to_boxtext(atoms), g.get(),
                                          rect, &cerr)
                     : box_new_restored(p, name, atoms, g.get(), rect, &cerr);
        if (!b) {
            error(where, cerr);
            return;
        }
        // A width its user set stays as saved, even where the text is wider.
        if (!placed && !b->ui && bj.contains("fixed_width") && bj["fixed_width"] == 1) {
            b->rect.width = rect.width;
            b->width_kept = true;
        }
        if (!is_flag4(c)) {
            // Saved attributes go in as the inspector would set them, under the event context
            // that tells the box a patcher is being restored.
            EventContextScope ctx(VN_EVENT_KIND_PATCHER, VN_EVENT_CODE_RESTORE_ATTRS);
            // Only the saved attributes are copied out (the values of a table stay where
            // they are); a setter may change the dictionary, so each is looked up anew.
            std::vector<vn_symbol *> keys;
            for (const DictEntry &e : dictionary_entries_ref(g.get()))
                if (has_save(c, e.key)) keys.push_back(e.key);
            for (vn_symbol *key : keys) {
                long argc = 0;
                vn_atom *argv = nullptr;
                if (!b->inner || dictionary_getatoms(g.get(), key, &argc, &argv) != VN_ERR_NONE) continue;
                std::vector<vn_atom> v(argv, argv + argc);
                object_attr_setvalueof(b->inner, key, (long)v.size(), v.data());
            }
        }
        if (!id.empty() && !ids.add(id, b)) error(id, "the id is used twice; cords reach the first box");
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
    json root;
    std::vector<std::vector<vn_atom>> lists;
    if (!patcher_json_read(path, shown, root, lists)) return nullptr;
    Loader ld;
    ld.lists = std::move(lists);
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
        ld.ids.reserve(boxes.size());
        // Boxes of a saved patcher are mostly named (scripts reach them so): room for a name
        // each, so the index of names too fills without moving what it holds.
        if (ld.p->names.size() == 0) ld.p->names.reserve(boxes.size());
        for (size_t i = 0; i < boxes.size(); i++) {
            json item = std::move(boxes[i]);
            ld.box(item, i);
        }
    }
    if (pj->contains("lines")) {
        const json &lines = (*pj)["lines"];
        for (size_t i = 0; i < lines.size(); i++) ld.line(lines[i], i);
    }
    // Made as the file says: nothing in it is a change yet.
    patcher_set_changed(ld.p, false);
    ld.p->file = path;
    return ld.p;
}

}  // namespace vorn
