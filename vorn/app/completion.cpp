// completion.cpp: the words Tab offers at the prompt. Each command names what it takes at
// each place after it; the candidates come from what is open now (boxes, their classes,
// windows), so they are never stale.
#include "vorn/app/completion.h"

#include "vorn/app/filenames.h"
#include "vorn/app/script.h"
#include "vorn/patcher/views.h"

#include <algorithm>
#include <cstring>

namespace vorn {
namespace {

// What a command takes at one place after it.
enum class Takes { box, message, attr, menucommand, topic, cls, classmessage, words, file, folder };
struct Place {
    const char *command;
    int index;         // 1: the word after the command
    Takes takes;
    int of = 1;        // message, attr, menucommand: the place of the box they belong to;
                       // classmessage: the place of the class
    const char *words = nullptr;  // for Takes::words, separated by spaces; for Takes::file,
                                  // the words of which the one before must be, when given
};
constexpr Place kPlaces[] = {
    {"new", 2, Takes::cls},
    {"send", 1, Takes::box},
    {"send", 2, Takes::message},
    {"in", 1, Takes::box},
    {"in", 3, Takes::message},
    {"watch", 1, Takes::box},
    {"connect", 1, Takes::box},
    {"connect", 3, Takes::box},
    {"disconnect", 1, Takes::box},
    {"disconnect", 3, Takes::box},
    {"delete", 1, Takes::box},
    {"attr", 1, Takes::box},
    {"attr", 2, Takes::attr},
    {"dialog", 1, Takes::words, 1, "cancel"},
    {"store", 1, Takes::words, 1, "get set"},
    {"store", 2, Takes::box},
    {"preset", 1, Takes::words, 1, "store recall"},
    {"dblclick", 1, Takes::box},
    {"redraws", 1, Takes::box},
    {"render", 1, Takes::box},
    {"cursor", 1, Takes::box},
    {"mouse", 1, Takes::box},
    {"mouse", 2, Takes::words, 1, "down drag up move enter leave"},
    {"key", 1, Takes::box},
    {"key", 2, Takes::words, 1, "return tab escape backspace delete up down left right"},
    {"menu", 1, Takes::box},
    {"menu", 2, Takes::menucommand},
    {"enabled", 1, Takes::box},
    {"enabled", 2, Takes::menucommand},
    {"window", 1, Takes::box},
    {"window", 2, Takes::words, 1, "size move close snapshot"},
    {"help", 1, Takes::topic},
    {"help", 2, Takes::classmessage},
    {"path", 1, Takes::folder},
    {"dialog", 1, Takes::file},
    {"save", 1, Takes::file},
    {"open", 1, Takes::file},
    {"render", 2, Takes::file},
    {"snapshot", 1, Takes::file},
    {"drop", 1, Takes::box},
    {"drop", 2, Takes::file},
    {"window", 3, Takes::file, 1, "snapshot"},
    {"send", 3, Takes::file, 1, "read write import export"},
};

// Whether `w` is one of the space-separated words.
bool among(const std::string &w, const char *words) {
    const std::string all = std::string(" ") + words + " ";
    return all.find(" " + w + " ") != std::string::npos;
}

void add(std::vector<std::string> &out, const std::string &w, const std::string &typed) {
    if (w.compare(0, typed.size(), typed) != 0) return;
    if (std::find(out.begin(), out.end(), w) == out.end()) out.push_back(w);
}
void add(std::vector<std::string> &out, const std::vector<vn_symbol *> &ws, const std::string &typed) {
    for (vn_symbol *s : ws) add(out, s->s_name, typed);
}

void add_boxes(std::vector<std::string> &out, const std::string &typed) {
    std::vector<Patcher *> open = patchers_open();
    // The current patcher's first: a name is found there first.
    if (Patcher *c = patcher_current()) open.insert(open.begin(), c);
    for (Patcher *p : open)
        for (auto &b : p->boxes)
            if (!b->varname.empty()) add(out, b->varname, typed);
}

void add_classes(std::vector<std::string> &out, const std::string &typed) {
    for (vn_class *c : classes_in(gensym("box"))) add(out, class_nameget(c)->s_name, typed);
}

}  // namespace

std::vector<vn_symbol *> class_messages(vn_class *c) {
    std::vector<vn_symbol *> out;
    for (vn_symbol *sel : class_method_names(c)) {
        std::vector<int> forms = class_method_forms(c, sel);
        if (std::find(forms.begin(), forms.end(), VN_ARG_CANT) == forms.end()) out.push_back(sel);
    }
    return out;
}

std::vector<vn_symbol *> box_attr_names(Box *b) {
    std::vector<vn_symbol *> out;
    std::vector<vn_symbol *> own = class_attr_names(object_class(b->inner));
    vn_symbol *rect = gensym("patching_rect");
    if (std::find(own.begin(), own.end(), rect) == own.end()) out.push_back(rect);
    out.insert(out.end(), own.begin(), own.end());
    return out;
}

std::vector<vn_symbol *> window_commands(const std::string &maker) {
    Patcher *w = window_find(maker);
    vn_object *owner = w ? view_command_owner(patcher_firstview(w)) : nullptr;
    if (!owner) return {};
    std::vector<vn_symbol *> out = class_command_names(object_class(owner));
    // The host's save commands are always there (view_command_state).
    for (const char *save : {"windsave", "windsaveas"})
        if (std::find(out.begin(), out.end(), gensym(save)) == out.end()) out.push_back(gensym(save));
    return out;
}

std::vector<std::string> complete_words(const std::string &before) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < before.size()) {
        size_t s = before.find_first_not_of(" \t", i);
        if (s == std::string::npos) break;
        size_t e = before.find_first_of(" \t", s);
        words.push_back(before.substr(s, e == std::string::npos ? std::string::npos : e - s));
        i = e == std::string::npos ? before.size() : e;
    }
    // The word being typed: the last one, or a new one after a space.
    bool fresh = before.empty() || before.back() == ' ' || before.back() == '\t';
    if (fresh) words.emplace_back();
    const std::string typed = words.back();
    const int index = (int)words.size() - 1;
    std::vector<std::string> out;
    if (index == 0) {
        for (const std::string &c : command_names()) add(out, c, typed);
        return out;
    }
    // After the class of a new box, its attributes as the text gives them: @NAME.
    if (words[0] == "new" && index >= 3 && !typed.empty() && typed[0] == '@') {
        if (vn_class *c = class_findbyname(gensym("box"), gensym(words[2].c_str())))
            for (vn_symbol *attr : class_attr_names(c)) add(out, std::string("@") + attr->s_name, typed);
        return out;
    }
    for (const Place &p : kPlaces) {
        if (words[0] != p.command || p.index != index) continue;
        Box *b = p.of < index ? box_find(words[(size_t)p.of]) : nullptr;
        switch (p.takes) {
        case Takes::box: add_boxes(out, typed); break;
        case Takes::message:
            if (b) add(out, class_messages(object_class(b->inner)), typed);
            break;
        case Takes::attr:
            if (b) add(out, box_attr_names(b), typed);
            break;
        case Takes::menucommand: add(out, window_commands(words[(size_t)p.of]), typed); break;
        case Takes::topic:
            for (const std::string &c : command_names()) add(out, c, typed);
            add(out, "menu", typed);
            add_classes(out, typed);
            break;
        case Takes::cls: add_classes(out, typed); break;
        case Takes::classmessage:
            if (vn_class *c = class_findbyname(gensym("box"), gensym(words[(size_t)p.of].c_str())))
                add(out, class_messages(c), typed);
            break;
        case Takes::file:
        case Takes::folder:
            if (p.words && !among(words[(size_t)index - 1], p.words)) break;
            for (const std::string &f : file_name_matches(typed, p.takes == Takes::folder))
                add(out, f, typed);
            break;
        case Takes::words: {
            std::string all = p.words;
            for (size_t s = 0; s < all.size();) {
                size_t e = all.find(' ', s);
                add(out, all.substr(s, e == std::string::npos ? std::string::npos : e - s), typed);
                s = e == std::string::npos ? all.size() : e + 1;
            }
            break;
        }
        }
    }
    return out;
}

}  // namespace vorn
