// presets.cpp: presets (message buffers filled by the boxes) and stored values.
#include "vorn/patcher/presets.h"

#include <map>

namespace vorn {
namespace {

std::map<long, vn_binbuf *> g_presets;


}  // namespace

void preset_store(Patcher *p, long n) {
    vn_binbuf *b = binbuf_new();
    if (!b) {
        console_error("preset %ld: out of memory", n);
        return;
    }
    vn_symbol *psym = common_symbols_gettable()->s_preset;
    vn_symbol *sel = gensym("preset");
    vn_object *old = psym->s_thing;
    psym->s_thing = b;
    // A box may free others while it records; walk a snapshot and skip the dead.
    std::vector<vn_object *> objs;
    for (auto &box : p->boxes) objs.push_back(box->inner);
    for (vn_object *x : objs)
        if (box_of_object(x) && class_has_method(object_class(x), sel))
            object_method_typed(x, sel, 0, nullptr, nullptr);
    psym->s_thing = old;
    auto it = g_presets.find(n);
    if (it != g_presets.end()) {
        object_free(it->second);
        it->second = b;
    } else {
        g_presets[n] = b;
    }
}

bool preset_recall(long n) {
    auto it = g_presets.find(n);
    if (it == g_presets.end()) return false;
    // Copied out first: a recall may change what the buffer holds.
    std::vector<std::vector<vn_atom>> messages = binbuf_messages(it->second);
    for (auto &m : messages) {
        if (m.size() < 3 || m[0].a_type != VN_ATOM_OBJ || m[1].a_type != VN_ATOM_SYM ||
            m[2].a_type != VN_ATOM_SYM)
            continue;
        vn_object *x = m[0].a_w.w_obj;
        // The box must still be alive and still of the class that recorded the message.
        if (!box_of_object(x) || object_classname(x) != m[1].a_w.w_sym) continue;
        object_method_typed(x, m[2].a_w.w_sym, (long)m.size() - 3, m.data() + 3, nullptr);
    }
    return true;
}

void presets_free() {
    for (auto &[n, b] : g_presets) object_free(b);
    g_presets.clear();
}

std::optional<vn_err> storedvalue_get(Box *b, std::vector<vn_atom> &out) {
    auto getvalueof = cant_method<vn_getvalueof_fn>(b->inner, gensym("getvalueof"));
    if (!getvalueof) return std::nullopt;
    long argc = 0;
    vn_atom *argv = nullptr;
    vn_err err = getvalueof(b->inner, &argc, &argv);
    out.clear();
    if (err == VN_ERR_NONE && argv && argc > 0) out.assign(argv, argv + argc);
    // The list is the host's whatever the answer.
    if (argv) sysmem_freeptr(argv);
    return err;
}

std::optional<vn_err> storedvalue_set(Box *b, std::vector<vn_atom> &atoms) {
    auto setvalueof = cant_method<vn_setvalueof_fn>(b->inner, gensym("setvalueof"));
    if (!setvalueof) return std::nullopt;
    return setvalueof(b->inner, (long)atoms.size(), atoms.data());
}

}  // namespace vorn
