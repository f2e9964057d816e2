// script_help.cpp: the help of box classes and of windows, read from the host's registry: a
// class's messages with their argument forms and its attributes with their types and labels,
// and the commands of each window a box opened.
#include "vorn/app/commands.h"
#include "vorn/app/completion.h"

#include "vorn/patcher/views.h"

#include <algorithm>
#include <cstdio>

namespace vorn {
namespace {

// An argument form as the help of commands writes arguments: in capitals, optional ones in
// brackets.
const char *form_word(int form) {
    switch (form) {
    case VN_ARG_LONG: return "INT";
    case VN_ARG_FLOAT: return "FLOAT";
    case VN_ARG_SYM: return "SYMBOL";
    case VN_ARG_DEFLONG: return "[INT]";
    case VN_ARG_DEFSYM: return "[SYMBOL]";
    case VN_ARG_GIMME: return "ATOMS...";
    default: return nullptr;
    }
}

std::string property_text(vn_class *c, vn_symbol *attr, const char *prop) {
    std::vector<vn_atom> v;
    if (!class_attr_property(c, attr, gensym(prop), v) || v.empty()) return "";
    return atoms_to_text((long)v.size(), v.data());
}

}  // namespace

std::vector<vn_symbol *> shown_attrs(vn_class *c) {
    std::vector<vn_symbol *> out;
    for (vn_symbol *attr : class_attr_names(c))
        if (property_text(c, attr, "obsolete") != "1") out.push_back(attr);
    return out;
}

bool help_class(const std::string &name) {
    vn_class *c = class_findbyname(gensym("box"), gensym(name.c_str()));
    if (!c) return false;
    std::printf("class %s\nmessages:\n", name.c_str());
    for (vn_symbol *sel : class_messages(c)) {
        std::string line = sel->s_name;
        for (int f : class_method_forms(c, sel))
            if (const char *w = form_word(f)) line += std::string(" ") + w;
        std::printf("  %s\n", line.c_str());
    }
    std::vector<vn_symbol *> attrs = shown_attrs(c);
    std::printf("attributes:%s\n", attrs.empty() ? " none" : "");
    for (vn_symbol *attr : attrs) {
        long count = 0;
        vn_symbol *type = class_attr_type(c, attr, &count);
        std::string line = type ? type->s_name : "";
        if (count > 0) line += "[" + std::to_string(count) + "]";
        std::string label = property_text(c, attr, "label");
        if (!label.empty()) line.resize(std::max<size_t>(line.size() + 1, 13), ' '), line += label;
        std::printf("  %-18s %s\n", attr->s_name, line.c_str());
    }
    return true;
}

void help_menu() {
    bool any = false;
    std::printf("windows:\n");
    for (Patcher *p : patchers_open()) {
        if (!p->by_code || p->maker.empty() || window_find(p->maker) != p) continue;
        std::vector<vn_symbol *> cmds = window_commands(p->maker);
        if (cmds.empty()) continue;
        std::string line;
        for (vn_symbol *s : cmds) line += std::string(" ") + s->s_name;
        std::printf("  %s:%s\n", p->maker.c_str(), line.c_str());
        any = true;
    }
    if (!any) std::printf("  none with commands is open\n");
}

}  // namespace vorn
