// script_patchers.cpp: the script commands of files and patchers: the search path and dialogs,
// stored values and presets, patcher files and the clipboard.
#include "vorn/app/commands.h"
#include "vorn/app/escape.h"

#include "vorn/patcher/clipboard.h"
#include "vorn/patcher/patcherfile.h"
#include "vorn/patcher/presets.h"

#include <cstring>

namespace vorn {

void cmd_path(Line &l) {
    if (l.args.size() != 1) return l.usage();
    path_add_search(l.file(0));
}

void cmd_dialog(Line &l) {
    if (l.args.size() != 1) return l.usage();
    if (l.args[0].a_type == VN_ATOM_SYM && std::strcmp(l.args[0].a_w.w_sym->s_name, "cancel") == 0)
        dialog_queue_cancel();
    else
        dialog_queue_file(l.text(0));
}

void cmd_store(Line &l) {
    std::string what = l.args.empty() ? "" : l.text(0);
    if (what == "get" && l.args.size() == 2) {
        Box *b = l.box(1);
        if (!b) return;
        std::vector<vn_atom> v;
        auto r = storedvalue_get(b, v);
        if (!r) return l.error("%s has no stored value", l.text(1).c_str());
        if (*r != VN_ERR_NONE) return object_error(b->inner, "getvalueof failed (%d)", (int)*r);
        return print_line(l.text(1) + ".value", v);
    }
    if (what == "set" && l.args.size() >= 2) {
        Box *b = l.box(1);
        if (!b) return;
        std::vector<vn_atom> v = l.from(2);
        auto r = storedvalue_set(b, v);
        if (!r) return l.error("%s has no stored value", l.text(1).c_str());
        if (*r != VN_ERR_NONE) object_error(b->inner, "setvalueof failed (%d)", (int)*r);
        return;
    }
    l.usage();
}

void cmd_preset(Line &l) {
    std::string what = l.args.empty() ? "" : l.text(0);
    long n;
    if ((what != "store" && what != "recall") || l.args.size() != 2)
        return l.usage();
    if (!l.integer(1, n)) return;
    if (what == "store")
        preset_store(patcher_current(), n);
    else if (!preset_recall(n))
        l.error("no preset %ld", n);
}

void cmd_save(Line &l) {
    if (l.args.size() != 1) return l.usage();
    patcher_save(patcher_current(), l.file(0), l.text(0));
}

void cmd_open(Line &l) {
    if (l.args.size() != 1) return l.usage();
    if (Patcher *p = patcher_open(l.file(0), l.text(0))) patcher_set_current(p);
}

void cmd_close(Line &l) {
    if (!l.args.empty()) return l.usage();
    patcher_free(patcher_current());
    Patcher *p = patcher_new();
    if (p) p->windowless = true;  // an empty window left behind would only be closed again
    patcher_set_current(p);
}

void cmd_changed(Line &l) {
    if (!l.args.empty()) return l.usage();
    std::printf("changed: %d\n", patcher_changed(patcher_current()) ? 1 : 0);
}

// The rest of the line after "set" and its spaces is the text; in double quotes it is read
// with C escapes, so that line feeds can be put on the clipboard.
void cmd_clipboard(Line &l) {
    std::string rest = l.rest;
    size_t s = rest.find_first_not_of(" \t");
    rest = s == std::string::npos ? "" : rest.substr(s);
    if (rest.empty()) {
        std::printf("clipboard: \"%s\"\n", c_escape(clipboard_text()).c_str());
        return;
    }
    if (rest.compare(0, 3, "set") != 0 || (rest.size() > 3 && rest[3] != ' ' && rest[3] != '\t'))
        return l.usage();
    std::string text = rest.substr(3);
    size_t start = text.find_first_not_of(" \t");
    text.erase(0, start == std::string::npos ? text.size() : start);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        std::string out, error;
        if (!c_unescape(text.substr(1, text.size() - 2), out, &error))
            return l.error("clipboard set: %s", error.c_str());
        text = out;
    }
    clipboard_set_text(text);
}

}  // namespace vorn
