// script_help.cpp: the help of box classes and of windows, read from the host's registry: the
// classes, a class's messages with their synopses and its attributes with their types and
// labels, and the commands of each window a box opened.
#include "vorn/app/commands.h"
#include "vorn/app/completion.h"

#include "vorn/patcher/views.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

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

// The message's synopsis as its class gave it; else its name and the argument forms the
// host checks, which is all the host knows of it.
std::string message_line(vn_class *c, vn_symbol *sel) {
    std::vector<vn_atom> v;
    if (class_method_property(c, sel, gensym("synopsis"), v) && v.size() == 1 &&
        atom_gettype(&v[0]) == VN_ATOM_SYM)
        return atom_getsym(&v[0])->s_name;
    std::string line = sel->s_name;
    for (int f : class_method_forms(c, sel))
        if (const char *w = form_word(f)) line += std::string(" ") + w;
    return line;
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
    for (vn_symbol *sel : class_messages(c)) std::printf("  %s\n", message_line(c, sel).c_str());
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

HelpMessage help_message(const std::string &cls, const std::string &message) {
    vn_class *c = class_findbyname(gensym("box"), gensym(cls.c_str()));
    if (!c) return HelpMessage::no_class;
    std::vector<vn_symbol *> shown = class_messages(c);
    vn_symbol *sel = gensym(message.c_str());
    if (std::find(shown.begin(), shown.end(), sel) == shown.end()) return HelpMessage::no_message;
    std::printf("%s\n", message_line(c, sel).c_str());
    return HelpMessage::shown;
}

void help_classes() {
    std::string line = "classes (help CLASS shows one, help CLASS MESSAGE a message):\n ";
    size_t width = 1;
    for (vn_class *c : classes_in(gensym("box"))) {
        const char *n = class_nameget(c)->s_name;
        if (width > 1 && width + 1 + std::strlen(n) > 78) line += "\n ", width = 1;
        line += std::string(" ") + n;
        width += 1 + std::strlen(n);
    }
    std::printf("%s\n", line.c_str());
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
